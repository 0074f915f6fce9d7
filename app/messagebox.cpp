#include "app/messagebox.h"

#include <QAbstractButton>
#include <QPushButton>

namespace {
MessageBoxAnswerer &answerer()
{
    static MessageBoxAnswerer fn;
    return fn;
}

QList<MessageBoxRequest> &records()
{
    static QList<MessageBoxRequest> list;
    return list;
}

QMessageBox::Icon iconOf(int kind)
{
    switch (kind) {
    case CriticalBox:
        return QMessageBox::Critical;
    case WarningBox:
        return QMessageBox::Warning;
    case InformationBox:
        return QMessageBox::Information;
    default:
        return QMessageBox::Question;
    }
}

// The button that closed the box. A box that ended without one (the program
// was asked to end while it was open, or its event loop was left) gives the
// safe answer: the named safe button, else its escape button, else none.
QMessageBox::StandardButton answerOf(const QMessageBox &box, QMessageBox::StandardButton safe)
{
    if (QAbstractButton *clicked = box.clickedButton())
        return box.standardButton(clicked);
    if (safe != QMessageBox::NoButton)
        return safe;
    return box.standardButton(box.escapeButton());
}

// The button Qt makes a box's escape button when none is named: Cancel, a
// lone button, else the one button of the rejecting role, else the one of
// no role (No); none when neither is alone of its role.
QAbstractButton *detectedEscapeButton(const QMessageBox &box)
{
    if (QAbstractButton *cancel = box.button(QMessageBox::Cancel))
        return cancel;
    const QList<QAbstractButton *> buttons = box.buttons();
    if (buttons.size() == 1)
        return buttons.first();
    for (const QMessageBox::ButtonRole role : {QMessageBox::RejectRole, QMessageBox::NoRole}) {
        QAbstractButton *found = nullptr;
        int count = 0;
        for (QAbstractButton *button : buttons) {
            if (box.buttonRole(button) == role) {
                found = button;
                ++count;
            }
        }
        if (count == 1)
            return found;
    }
    return nullptr;
}

// The box as Qt's static functions build it (the first accepting button is
// the default). Escape and the window's close button press the button of
// the rejecting kind; a box whose buttons all accept, such as Open and Ok,
// has none, and there Ok answers them. A named safe button is both the
// default and the escape answer.
QMessageBox::StandardButton execMessageBox(QWidget *parent, int kind, const QString &title,
                                           const QString &text, QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton safe)
{
    if (kind < CriticalBox || kind > QuestionBox)
        return QMessageBox::NoButton;
    QMessageBox box(iconOf(kind), title, text, QMessageBox::NoButton, parent);
    bool rejecting = false;
    for (int b = QMessageBox::FirstButton; b <= QMessageBox::LastButton; b <<= 1) {
        if (!buttons.testFlag(QMessageBox::StandardButton(b)))
            continue;
        QPushButton *button = box.addButton(QMessageBox::StandardButton(b));
        const QMessageBox::ButtonRole role = box.buttonRole(button);
        rejecting = rejecting || role == QMessageBox::RejectRole || role == QMessageBox::NoRole;
        if (!box.defaultButton() && role == QMessageBox::AcceptRole)
            box.setDefaultButton(button);
    }
    if (!rejecting && box.button(QMessageBox::Ok))
        box.setEscapeButton(QMessageBox::Ok);
    // Named, so that a box that ends without a click answers with it too.
    if (!box.escapeButton())
        box.setEscapeButton(detectedEscapeButton(box));
    if (box.button(safe)) {
        box.setDefaultButton(safe);
        box.setEscapeButton(safe);
    }
    box.exec();
    return answerOf(box, safe);
}
} // namespace

QMessageBox::StandardButton showMessageBoxDefaulting(QWidget *parent, int kind,
                                                     const QString &title, const QString &text,
                                                     QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton safe)
{
    if (answerer()) {
        const MessageBoxRequest request{kind, title, text, buttons, safe};
        records().append(request);
        // Copy: the answerer may replace itself while it runs.
        const MessageBoxAnswerer fn = answerer();
        return fn(request);
    }
    return execMessageBox(parent, kind, title, text, buttons, safe);
}

QMessageBox::StandardButton showMessageBox(QWidget *parent, int kind, const QString &title,
                                           const QString &text, QMessageBox::StandardButton b1,
                                           QMessageBox::StandardButton b2,
                                           QMessageBox::StandardButton b3)
{
    return showMessageBoxDefaulting(parent, kind, title, text,
                                    QMessageBox::StandardButtons(b1) | b2 | b3,
                                    QMessageBox::NoButton);
}

void setMessageBoxAnswerer(MessageBoxAnswerer fn)
{
    answerer() = std::move(fn);
    records().clear();
}

const QList<MessageBoxRequest> &recordedMessageBoxes()
{
    return records();
}

void clearRecordedMessageBoxes()
{
    records().clear();
}
