#pragma once
// Fixture for the start-up tests: the window's outside effects caught by the
// program's own hooks (message boxes answered, notifications and opened
// addresses recorded), the update check pointed at this machine, and small
// readers of the user log.
#include "testenv.h"

#include "app/desktop.h"
#include "app/mainwindow.h"
#include "app/messagebox.h"
#include "app/notifier.h"
#include "forms/mainwindowui.h"
#include "platform/adapters.h"
#include "queue/jobmodel.h"

#include <QList>
#include <QPair>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QUrl>
#include <QtTest>

#include <functional>
#include <memory>

namespace startupwindow {

// A closed port on the loopback address: an update request fails at once
// and nothing leaves the machine.
inline const char *const kUnreachableUpdateUrl = "http://127.0.0.1:9/update.txt";

// Installs the hooks for the lifetime of the object. Boxes are answered with
// `answer` (default: the first button offered).
struct Hooks
{
    Hooks()
    {
        qputenv("MORVANTIX_UPDATE_URL", kUnreachableUpdateUrl);
        setMessageBoxAnswerer([this](const MessageBoxRequest &r) {
            return answer ? answer(r) : firstButton(r.buttons);
        });
        setNotificationObserver([this](const QString &title, const QString &text) {
            notifications << qMakePair(title, text);
        });
        setDesktopUrlObserver([this](const QUrl &url) { urls << url; });
        platform::injectGraphicsAdapters(QStringList{QStringLiteral("Test GPU")});
    }
    ~Hooks()
    {
        setMessageBoxAnswerer({});
        setNotificationObserver({});
        setDesktopUrlObserver({});
        platform::injectGraphicsAdapters(std::nullopt);
    }
    static QMessageBox::StandardButton firstButton(QMessageBox::StandardButtons buttons)
    {
        for (int b = QMessageBox::FirstButton; b <= QMessageBox::LastButton; b <<= 1) {
            if (buttons.testFlag(QMessageBox::StandardButton(b)))
                return QMessageBox::StandardButton(b);
        }
        return QMessageBox::NoButton;
    }
    const QList<MessageBoxRequest> &boxes() const { return recordedMessageBoxes(); }
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const MessageBoxRequest &r : recordedMessageBoxes())
            texts << r.text;
        return texts;
    }

    std::function<QMessageBox::StandardButton(const MessageBoxRequest &)> answer;
    QList<QPair<QString, QString>> notifications;
    QList<QUrl> urls;
};

// The user log's lines without their "[hh:mm:ss]: " prefix.
inline QStringList logLines(const Morvantix &w)
{
    QStringList lines;
    const QStringList all = w.ui->LogsOutRTxtBox->toPlainText().split(QLatin1Char('\n'),
                                                                      Qt::SkipEmptyParts);
    for (const QString &line : all) {
        const int cut = line.indexOf(QStringLiteral("]: "));
        lines << (cut >= 0 ? line.mid(cut + 3) : line);
    }
    return lines;
}

// Brings every tab page that holds `widget` to the front.
inline void showTabOf(QWidget *widget)
{
    for (QWidget *child = widget; child && child->parentWidget(); child = child->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(child->parentWidget());
        if (auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr)
            tabs->setCurrentWidget(child);
    }
}

// A window as main() builds it. The process-wide per-job lists are emptied
// first: the program has one window, a test process makes many.
inline std::unique_ptr<Morvantix> makeWindow()
{
    jobDurations.clear();
    jobFrameRates.clear();
    return std::make_unique<Morvantix>();
}

// A private home, the hooks and one window, made anew for each test case:
// call setUp() from init() and tearDown() from cleanup().
struct Fixture
{
    void setUp()
    {
        home = std::make_unique<testenv::IsolatedHome>();
        hooks = std::make_unique<Hooks>();
        window = makeWindow();
        clearRecordedMessageBoxes();
    }
    void tearDown()
    {
        window.reset();
        hooks.reset();
        home.reset();
    }
    std::unique_ptr<testenv::IsolatedHome> home;
    std::unique_ptr<Hooks> hooks;
    std::unique_ptr<Morvantix> window;
};

} // namespace startupwindow
