// A single-line text field that reports every typed character to its owner before it
// handles the key itself, so the window can react to Enter without a default button.
// Like a single-line edit field on Windows, it takes a pasted or dropped text only up to
// its first line break, so a line break never gets into the field.
#pragma once

#include <QLineEdit>

class KeyPressEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit KeyPressEdit(QWidget* parent = nullptr);

signals:
    // Emitted once per typed character, before the field sees it. Both Enter keys arrive
    // as the carriage return (13), which the field itself never inserts. A receiver that
    // sets the character to 0 swallows it.
    void keyPress(QObject* sender, QChar& key);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
