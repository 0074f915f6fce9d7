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
    // screen's DPI. Clear Sans comes with the program (loadEmbeddedFonts);
    // Carlito is common where an office suite is.
    return {{QStringLiteral("Clear Sans"), 11}, {QStringLiteral("Carlito"), 11}};
#endif
}

QStringList loadEmbeddedFonts()
{
#ifdef Q_OS_WIN
    return {};
#else
    static const QStringList families = [] {
        // The font files live in the window library's resources, which is
        // linked statically: register them before they are read.
        Q_INIT_RESOURCE(resources);
        QStringList loaded;
        // The regular face and the bold one that the form's bold texts use.
        for (const char *face :
             {":/Morvantix/ClearSans-Regular.ttf", ":/Morvantix/ClearSans-Bold.ttf"}) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(face));
            for (const QString &family : QFontDatabase::applicationFontFamilies(id)) {
                if (!loaded.contains(family))
                    loaded << family;
            }
        }
        return loaded;
    }();
    return families;
#endif
}

bool applyInterfaceFont()
{
    loadEmbeddedFonts();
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
