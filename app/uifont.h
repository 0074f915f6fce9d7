#pragma once
// The font the program's windows are drawn with.
#include <QList>
#include <QString>
#include <QStringList>

// One font the program may use for its windows.
struct InterfaceFont
{
    QString family;
    int pixelSize = 0;
};

// The fonts tried on this platform, best first. Empty on Windows, where the
// system's UI font stays: the form's fixed geometry is laid out for it.
// Elsewhere, fonts that are drawn at least as narrow, so that every text of
// the form fits its control.
QList<InterfaceFont> interfaceFontChoices();

// Adds the font faces that the program ships in its resources (the first
// choice's) to the application's fonts, once (later calls only answer), and
// returns their families. Empty on Windows, where none is loaded.
QStringList loadEmbeddedFonts();

// Makes the first available choice the application's default font, the
// embedded one first loaded; without any, the platform's default font stays.
// Returns whether a choice was set. Call once the QApplication exists, before
// any window is built.
bool applyInterfaceFont();
