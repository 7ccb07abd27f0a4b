// The read-only catalogue tree control: a QTreeWidget set up and tamed so that it browses and
// highlights but never edits, searches, drags or sorts, with its own selection rules and look.
//
// Selection: the current item is the selected node and is always shown highlighted; the other
// selected items are the marked ones. A plain click (left or right button) selects one node
// alone; Ctrl+click marks or unmarks a node, Shift+click marks the rows from the selected node
// to the clicked one (Ctrl+Shift+click adds them to the marks), and with either the selected
// node stays where it is. Navigation keys move the selected node; with Shift or Ctrl held every
// row passed over is marked as well.
#pragma once

#include <QTreeWidget>

#include <optional>

class CfopTreeView : public QTreeWidget
{
    Q_OBJECT

public:
    explicit CfopTreeView(QWidget* parent = nullptr);

    // Makes a node carrying only its text, as this tree's nodes are (selectable, never edited):
    // the last child of parent, or, when parent is null, a root that belongs to no tree yet, for
    // addTopLevelItem(s). A whole branch made before it joins the tree is added in one step,
    // where one node at a time would make the tree update itself for every node.
    static QTreeWidgetItem* makeNode(QTreeWidgetItem* parent, const QString& text);

    // No type-ahead: letters and digits typed into the tree change nothing.
    void keyboardSearch(const QString& search) override;
    // Keeps the horizontal offset unless the node's caption would start outside the view.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

public slots:
    void selectAll() override;

protected:
    using QTreeWidget::edit;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void drawBranches(QPainter* painter, const QRect& rect,
                      const QModelIndex& index) const override;

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    static std::optional<CursorAction> cursorActionFor(int key);
    bool onExpandBox(const QModelIndex& index, const QPoint& pos) const;
    QModelIndex shownRow(const QModelIndex& index) const;
    QItemSelection rowsBetween(const QModelIndex& from, const QModelIndex& to) const;
    void markByClick(const QModelIndex& index, Qt::KeyboardModifiers modifiers);
    void extendMarks(CursorAction action, Qt::KeyboardModifiers modifiers);
};
