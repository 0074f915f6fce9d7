#pragma once
// Desktop notifications: one short-lived tray icon per message.
#include <QString>

#include <functional>

class QObject;

// Shows a desktop notification with the program's icon for ten seconds.
// A notification that the desktop cannot show is lost.
void showTrayNotification(QObject *parent, const QString &title, const QString &text);

// Test hook: while an observer is installed it receives every notification
// in place of the desktop (the system tray is unavailable offscreen).
using NotificationObserver = std::function<void(const QString &title, const QString &text)>;
void setNotificationObserver(NotificationObserver observer);
