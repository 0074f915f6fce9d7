#pragma once
// Test fixture for the control-state slots: a main window as the program
// builds it, probe results set directly in the engine's stores, and small
// readers of a control's own shown and enabled flags (the window is never
// shown, so isVisible() and isEnabled() would answer for the ancestors too).
#include "app/mainwindow.h"
#include "engine/stores.h"
#include "forms/mainwindowui.h"
#include "platform/adapters.h"

#include <QComboBox>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace statewindow {

// The widget was not hidden on its own (it shows whenever its parents do).
inline bool shown(const QWidget *w)
{
    return !(w->testAttribute(Qt::WA_WState_Hidden) && w->testAttribute(Qt::WA_WState_ExplicitShowHide));
}

// The widget was not disabled on its own (a checkable group box may still
// disable it).
inline bool enabledFlag(const QWidget *w)
{
    return !w->testAttribute(Qt::WA_ForceDisabled);
}

inline QStringList items(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Every control inside `group` (the combo and spin boxes' own parts aside)
// is enabled, except those listed, which are disabled.
inline bool childrenEnabledExcept(const QWidget *group, const QList<const QWidget *> &except)
{
    const auto children = group->findChildren<QWidget *>();
    for (const QWidget *c : children) {
        if (c->objectName().isEmpty() || c->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (c->isEnabled() == except.contains(c)) {
            qWarning("%s is %s", qPrintable(c->objectName()), c->isEnabled() ? "enabled" : "disabled");
            return false;
        }
    }
    return true;
}

// Probe results as they stand before any probe.
inline void clearProbe()
{
    setVideoWidth(0);
    setVideoHeight(0);
    setVideoFrameRate(QString());
}

// Connects the four size boxes to their aspect-ratio slots once, as the probe
// handlers do after a probe (any earlier connection is removed first).
inline void connectSizeBoxes(Morvantix &w)
{
    w.disconnectSizeBoxes();
    w.connectSizeBoxes();
}

// A probed main input: the stored size and frame rate, and the size boxes
// connected as after a probe.
inline void setProbe(Morvantix &w, int width, int height, const QString &frameRate)
{
    setVideoWidth(width);
    setVideoHeight(height);
    setVideoFrameRate(frameRate);
    connectSizeBoxes(w);
}

// A window built as the program builds it (form, connections, start-up pass),
// with one graphics adapter so that start-up finds a GPU. Create a testenv::IsolatedHome before the first one.
inline std::unique_ptr<Morvantix> makeWindow()
{
    clearProbe();
    platform::injectGraphicsAdapters(QStringList{QStringLiteral("Test GPU")});
    // The start-up update check must not leave this machine.
    if (qEnvironmentVariableIsEmpty("MORVANTIX_UPDATE_URL"))
        qputenv("MORVANTIX_UPDATE_URL", QByteArrayLiteral("http://127.0.0.1:9/update.txt"));
    return std::make_unique<Morvantix>();
}

inline bool call(Morvantix &w, const char *slot)
{
    return QMetaObject::invokeMethod(&w, slot, Qt::DirectConnection);
}

} // namespace statewindow
