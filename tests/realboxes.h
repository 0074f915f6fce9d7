#pragma once
// Real message boxes answered from the keyboard, for the tests of what a
// stray Enter or Escape does to a question: no answerer hook is in place
// while the action runs, and each box that opens is noted and gets the key.
#include "app/messagebox.h"

#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace realboxes {

// One box as it was shown and the answer the key gave.
struct SeenBox
{
    QString title;
    QString text;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QMessageBox::StandardButton escapeButton = QMessageBox::NoButton;
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
};

// Runs `action` with real boxes; each box it opens is answered by `key`
// alone (a box that the key leaves open is then closed without an answer).
// Removes the answerer hook: a fixture's hooks must be made again after.
inline QList<SeenBox> pressOnEachBox(Qt::Key key, const std::function<void()> &action)
{
    setMessageBoxAnswerer({});
    QList<SeenBox> seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&seen, key] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        SeenBox s;
        s.title = box->windowTitle();
        s.text = box->text();
        s.defaultButton = box->standardButton(box->defaultButton());
        s.escapeButton = box->standardButton(box->escapeButton());
        QTest::keyClick(box, key);
        s.answer = box->standardButton(box->clickedButton());
        if (box->isVisible())
            box->reject();
        seen << s;
    });
    watch.start(10);
    action();
    return seen;
}

} // namespace realboxes
