// The code field's key handling: characters go to the owner first, then to the field; and
// whatever is inserted keeps only what comes before its first line break.
#include "platform/keypressedit.h"

#include <QKeyEvent>
#include <QValidator>

namespace {

// Every way text enters a QLineEdit (the paste keys, its menu, the middle button, a drop, an
// input method) ends in a check by the validator, with the cursor just after the inserted
// text, and the validator may rewrite the result. The field holds no line break before an
// insertion, so its first line break starts the part of the inserted text to drop, which ends
// at the cursor. Cutting after the length limit is applied gives the same text as cutting
// before, since both keep a beginning.
class FirstLineOnly : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString& text, int& cursor) const override
    {
        for (qsizetype lineBreak = FirstLineBreak(text); lineBreak >= 0;
             lineBreak = FirstLineBreak(text)) {
            const qsizetype end = cursor > lineBreak ? cursor : text.size();
            text.remove(lineBreak, end - lineBreak);
            if (cursor > lineBreak)
                cursor = int(lineBreak);
        }
        return Acceptable;
    }

private:
    static qsizetype FirstLineBreak(const QString& text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('\r') || text[i] == QLatin1Char('\n'))
                return i;
        }
        return -1;
    }
};

} // namespace

KeyPressEdit::KeyPressEdit(QWidget* parent) : QLineEdit(parent)
{
    setValidator(new FirstLineOnly(this));
}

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
