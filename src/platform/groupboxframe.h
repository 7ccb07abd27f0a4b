// The picture Qt's Fusion style draws a group box's frame from, read ahead without Qt's image
// plugins.
//
// Fusion reads that picture from Qt's resources by file name (QPixmap(file)), and Qt offers a
// file read that way to every installed image plugin first, in case one of them overrides the
// built-in PNG reader: the first paint of a window with a group box then loads every plugin
// (gif, ico, jpeg and the libraries behind them), which costs it more than the rest of the frame.
// Read with the built-in reader alone and put in Qt's pixmap cache under the key by which
// QPixmap(file) looks a file up, the same picture is found there. Under another style, or should
// Qt name the picture or its cache entry otherwise, this does nothing and Qt reads the picture
// itself, as before.
#pragma once

// Call once Qt's application exists and before the first group box paints.
void CacheGroupBoxFrame();
