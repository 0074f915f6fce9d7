#pragma once
// Helpers of the control-state slot tests: reading the tab tree, stopping a
// test when a check helper failed, and windows that start quietly.
#include "app/messagebox.h"

#include <QSettings>
#include <QStringList>
#include <QTabWidget>
#include <QtTest>

// Runs a check helper and stops the test function when it failed.
#define CHECK(call) \
    do { \
        call; \
        if (QTest::currentTestFailed()) \
            return; \
    } while (false)

namespace slotfixture {

inline QStringList titles(const QTabWidget *tabs)
{
    QStringList t;
    for (int i = 0; i < tabs->count(); ++i)
        t << tabs->tabText(i);
    return t;
}

// The pages in order (a page inserted twice would be listed twice).
inline QList<QWidget *> pages(const QTabWidget *tabs)
{
    QList<QWidget *> p;
    for (int i = 0; i < tabs->count(); ++i)
        p << tabs->widget(i);
    return p;
}

// For the windows of a test: no message box waits for a click and no
// update request is sent. Call after the isolated home is in place.
inline void quietStart()
{
    setMessageBoxAnswerer([](const MessageBoxRequest &) { return QMessageBox::Ok; });
    QSettings(QStringLiteral("Pellwyn"), QStringLiteral("Morvantix"))
        .setValue(QStringLiteral("updateopt"), false);
}

} // namespace slotfixture
