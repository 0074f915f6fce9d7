// Builds the main window form on a plain QMainWindow and saves a picture of the
// window for every page of every tab widget:
//   formshots OUTPUT_FOLDER [FONT_FAMILY [POINT_SIZE]]
// The pages are drawn with the font the program sets; an optional font
// replaces it, e.g. to compare another font against the form's geometry.
#include "mainwindowui.h"
#include "uifont.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QMainWindow>
#include <QPixmap>
#include <QTabWidget>
#include <QTextStream>

#include <functional>

namespace {

// The tab widget that holds `page`, or null for a widget that is not a page.
QTabWidget *holder(QWidget *page)
{
    for (QWidget *w = page ? page->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(w))
            return tabs->indexOf(page) >= 0 ? tabs : nullptr;
    }
    return nullptr;
}

// Brings `page` to the front, with every page above it in the tab tree.
void showPage(QWidget *page)
{
    for (QWidget *w = page; w; w = w->parentWidget()) {
        if (QTabWidget *tabs = holder(w))
            tabs->setCurrentWidget(w);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("form-shots");
    QDir().mkpath(out);
    platform::applyInterfaceFont();
    if (argc > 2) {
        QFont font(QString::fromLocal8Bit(argv[2]));
        font.setPointSizeF(argc > 3 ? QString::fromLocal8Bit(argv[3]).toDouble() : 9.0);
        QApplication::setFont(font);
    }

    QMainWindow window;
    MainWindowUi ui{};
    setupUi(&ui, &window);
    window.show();

    // Pages in the order the tab widgets list them, outer tab widget first.
    QList<QWidget *> pages;
    std::function<void(QTabWidget *)> walk = [&](QTabWidget *tabs) {
        for (int i = 0; i < tabs->count(); ++i) {
            QWidget *page = tabs->widget(i);
            pages << page;
            for (QTabWidget *inner : page->findChildren<QTabWidget *>(QString(), Qt::FindDirectChildrenOnly))
                walk(inner);
        }
    };
    walk(ui.Tabs);

    QTextStream log(stdout);
    int n = 0;
    for (QWidget *page : pages) {
        showPage(page);
        app.processEvents();
        const QString file = QDir(out).filePath(
            QStringLiteral("%1-%2.png").arg(++n, 2, 10, QLatin1Char('0')).arg(page->objectName()));
        if (!window.grab().save(file)) {
            log << "cannot write " << file << Qt::endl;
            return 1;
        }
        log << file << Qt::endl;
    }
    return 0;
}
