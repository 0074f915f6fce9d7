#include "app/uifont.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

QList<InterfaceFont> interfaceFontChoices()
{
#ifdef Q_OS_WIN
    return {};
#else
    // 11 pixels: the room of the form's controls for their texts; sized in
    // pixels like the form itself, so the fit does not depend on the
    // screen's DPI. Clear Sans is installed with the program's dependencies;
    // Carlito is common where an office suite is.
    return {{QStringLiteral("Clear Sans"), 11}, {QStringLiteral("Carlito"), 11}};
#endif
}

bool applyInterfaceFont()
{
    for (const InterfaceFont &choice : interfaceFontChoices()) {
        if (!QFontDatabase::hasFamily(choice.family))
            continue;
        QFont font(choice.family);
        font.setPixelSize(choice.pixelSize);
        QApplication::setFont(font);
        return true;
    }
    return false;
}
