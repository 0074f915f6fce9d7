#pragma once
// Where the program's dialogs appear: beside the main window or centred on
// it, inside the screen.
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// The top-left corner for a window frame of `size` beside the frame
// `anchor`, inside the available screen area `screen`: to its right where the
// screen has room, else below it, else to its left, else above it, slid
// along that side as far as the screen needs. When no side has room it goes
// where it covers the least of `anchor`, still inside the screen.
QPoint positionBeside(const QRect &anchor, const QSize &size, const QRect &screen);

// The top-left corner for a window frame of `size` centred on the frame
// `anchor`, moved inside `screen` where it would leave it.
QPoint positionCentred(const QRect &anchor, const QSize &size, const QRect &screen);

// Moves the top-level `dialog` beside, or centred on, the window `window` on
// its screen. Call before the dialog is shown; the frame of a dialog not yet
// shown is taken to be as wide as the window's.
void placeBeside(QWidget *dialog, const QWidget *window);
void centreOn(QWidget *dialog, const QWidget *window);

// Shows `dialog` centred on `window` and activates it; while the window has
// been shown but is not yet on the screen, once it is there.
void showCentredOn(QWidget *dialog, QWidget *window);

// Shows `dialog` beside `window` (placed there when it was hidden; one that
// is open stays where it is), raises and activates it.
void showBeside(QWidget *dialog, const QWidget *window);
