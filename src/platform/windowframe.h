// The main window's frame: a border the user cannot drag to resize.
#pragma once

class QWidget;

// Makes the window's border fixed while keeping minimise and, where the window system allows
// it, maximise. Call before the window is first shown.
//
// Windows has a frame style for exactly this (no sizing border, maximise box kept); the frame
// is then sized so that the client area keeps the size the window has when this is called. X11
// window managers tie maximising to resizing (openbox, KWin and Mutter all drop maximise
// from a window that may not be resized), so there the window simply keeps its size.
void MakeBorderFixed(QWidget* window);
