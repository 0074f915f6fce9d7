/*
 * Hands a notification to the installed observer, or, when none is installed, to a tray icon made
 * for that one message.
 */
#include "app/notifier.h"

#include <QIcon>
#include <QSystemTrayIcon>

namespace {
NotificationObserver &observer()
{
    static NotificationObserver fn;
    return fn;
}
} // namespace

void showTrayNotification(QObject *parent, const QString &title, const QString &text)
{
    if (observer()) {
        // Copied, so that the observer may replace itself while it runs.
        const NotificationObserver fn = observer();
        fn(title, text);
        return;
    }
    QSystemTrayIcon icon(QIcon(QStringLiteral(":/Morvantix/mvtx.png")), parent);
    icon.hide();
    icon.show();
    icon.showMessage(title, text, QSystemTrayIcon::NoIcon, 10000);
    icon.hide();
}

void setNotificationObserver(NotificationObserver fn)
{
    observer() = std::move(fn);
}
