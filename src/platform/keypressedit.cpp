// The code field's key handling: characters go to the owner first, then to the field.
#include "platform/keypressedit.h"

#include <QKeyEvent>

KeyPressEdit::KeyPressEdit(QWidget* parent) : QLineEdit(parent) {}

void KeyPressEdit::keyPressEvent(QKeyEvent* event)
{
    QString typed = event->text();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        typed = QString(QChar(13));
    }

    bool swallowed = false;
    for (const QChar character : std::as_const(typed)) {
        QChar key = character;
        emit keyPress(this, key);
        swallowed = swallowed || key.isNull();
    }

    if (swallowed) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
