// Small helpers for the window's standard controls.
#pragma once

class QLineEdit;
class QString;
class QWidget;

// Writing a field with the text it already shows must change nothing at all: no change
// signal, and selection, cursor and undo history stay. QLineEdit::setText would reset them.
void SetControlText(QLineEdit* field, const QString& text);

// Keeps a widget along the bottom edge of its parent at the parent's full width, whatever
// size the parent takes (a status bar, when the window is maximised).
void KeepAlongBottom(QWidget* widget);
