// Saves a picture of the main window for every page of its tab widgets:
//   formshots OUTPUT_FOLDER [--form] [FONT_FAMILY [POINT_SIZE]]
// By default the window is the program's own, built as the program builds it
// (its option states applied, so each page shows what a user sees), in a
// throwaway home: no settings of the user's are read or written, the update
// check stays on this machine and message boxes are answered with their
// first button. Its pages are collected over every video encoder, with the
// audio and subtitle pages switched on. With --form the form alone is drawn,
// as uic builds it: every page at once, the alternatives that the program
// shows one at a time on top of each other.
// The pictures use the font the program sets; an optional font replaces it,
// e.g. to compare another font against the form's geometry.
#include "app/mainwindow.h"
#include "app/messagebox.h"
#include "app/uifont.h"
#include "forms/mainwindowui.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFont>
#include <QMainWindow>
#include <QPixmap>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>
#include <memory>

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

// The pages in the order the tab widgets list them, outer tab widget first.
QList<QWidget *> pagesOf(QTabWidget *top)
{
    QList<QWidget *> pages;
    std::function<void(QTabWidget *)> walk = [&](QTabWidget *tabs) {
        for (int i = 0; i < tabs->count(); ++i) {
            QWidget *page = tabs->widget(i);
            pages << page;
            for (QTabWidget *inner : page->findChildren<QTabWidget *>(QString(), Qt::FindDirectChildrenOnly))
                walk(inner);
        }
    };
    walk(top);
    return pages;
}

// Saves each page of `pages` not saved before; false when a file cannot be
// written.
class Shots
{
public:
    explicit Shots(const QString &folder)
        : m_folder(folder)
    {
    }
    bool save(QWidget *window, const QList<QWidget *> &pages)
    {
        QTextStream log(stdout);
        for (QWidget *page : pages) {
            if (m_saved.contains(page->objectName()))
                continue;
            m_saved.insert(page->objectName());
            showPage(page);
            QCoreApplication::processEvents();
            const QString file = QDir(m_folder).filePath(
                QStringLiteral("%1-%2.png").arg(m_saved.size(), 2, 10, QLatin1Char('0')).arg(page->objectName()));
            if (!window->grab().save(file)) {
                log << "cannot write " << file << Qt::endl;
                return false;
            }
            log << file << Qt::endl;
        }
        return true;
    }

private:
    QString m_folder;
    QSet<QString> m_saved;
};

int formShots(Shots &shots)
{
    QMainWindow window;
    MainWindowUi ui{};
    setupUi(&ui, &window);
    window.show();
    return shots.save(&window, pagesOf(ui.Tabs)) ? 0 : 1;
}

int windowShots(Shots &shots)
{
    setMessageBoxAnswerer([](const MessageBoxRequest &r) {
        for (int b = QMessageBox::FirstButton; b <= QMessageBox::LastButton; b <<= 1) {
            if (r.buttons.testFlag(QMessageBox::StandardButton(b)))
                return QMessageBox::StandardButton(b);
        }
        return QMessageBox::Ok;
    });
    Morvantix window;
    if (window.fatalExitCode != 0)
        return window.fatalExitCode;
    window.show();
    MainWindowUi *ui = window.ui;
    ui->AudioCB->setChecked(true);
    ui->AudioDD->setCurrentIndex(ui->AudioDD->count() - 1);
    ui->SubtitlesCB->setChecked(true);
    ui->SubtitlesDD->setCurrentIndex(2);
    for (int encoder = 0; encoder < ui->VideoEncDD->count(); ++encoder) {
        ui->VideoEncDD->setCurrentIndex(encoder);
        if (!shots.save(&window, pagesOf(ui->Tabs)))
            return 1;
    }
    return 0;
}

// A home of its own for the window's settings, data and update check.
void useThrowawayHome(const QTemporaryDir &home)
{
    const QByteArray path = home.path().toLocal8Bit();
    qputenv("HOME", path);
    qputenv("XDG_CONFIG_HOME", path + "/.config");
    qputenv("XDG_DATA_HOME", path + "/.local/share");
    qputenv("XDG_CACHE_HOME", path + "/.cache");
    // A closed port on the loopback address: the request fails at once.
    qputenv("MORVANTIX_UPDATE_URL", "http://127.0.0.1:9/update.txt");
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const bool form = args.removeAll(QStringLiteral("--form")) > 0;
    QTemporaryDir home;
    if (!form)
        useThrowawayHome(home);

    QApplication app(argc, argv);
    const QString out = args.value(0, QStringLiteral("form-shots"));
    QDir().mkpath(out);
    applyInterfaceFont();
    if (args.size() > 1) {
        QFont font(args.at(1));
        font.setPointSizeF(args.size() > 2 ? args.at(2).toDouble() : 9.0);
        QApplication::setFont(font);
    }
    Shots shots(out);
    return form ? formShots(shots) : windowShots(shots);
}
