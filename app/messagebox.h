#pragma once
// The one modal message-box routine of the program. Kinds: 0 critical,
// 1 warning, 2 information, 3 question.
#include <QList>
#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

enum MessageBoxKind {
    CriticalBox = 0,
    WarningBox = 1,
    InformationBox = 2,
    QuestionBox = 3,
};

// Shows a modal box with up to three buttons and returns the button that
// closed it. Callers that need fewer buttons leave the rest as NoButton. A
// box that ends without an answer (the program is asked to end while it is
// open) gives its escape button, or NoButton: a caller acts only on the
// button that asks for the action, never on the absence of another.
QMessageBox::StandardButton showMessageBox(QWidget *parent, int kind, const QString &title,
                                           const QString &text,
                                           QMessageBox::StandardButton b1 = QMessageBox::NoButton,
                                           QMessageBox::StandardButton b2 = QMessageBox::NoButton,
                                           QMessageBox::StandardButton b3 = QMessageBox::NoButton);

// As showMessageBox, with `safe` (one of the buttons) as the box's default
// button, pressed by Enter, and as its escape answer, given by Escape and the
// window's close button, and the answer of a box that ends without one. For
// questions whose other answer deletes, cancels or overwrites something, so
// that a stray key press, or a box closed by the program's end, keeps
// everything as it is.
QMessageBox::StandardButton showMessageBoxDefaulting(QWidget *parent, int kind,
                                                     const QString &title, const QString &text,
                                                     QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton safe);

// One box as it was asked for. `safe` is the button named as the default and
// escape answer, NoButton where the box chooses them.
struct MessageBoxRequest
{
    int kind = 0;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton safe = QMessageBox::NoButton;
};

// Test hook: while an answerer is installed, showMessageBox shows nothing,
// records the request in recordedMessageBoxes() and returns the answerer's
// button. Installing or removing an answerer empties the record.
using MessageBoxAnswerer = std::function<QMessageBox::StandardButton(const MessageBoxRequest &)>;
void setMessageBoxAnswerer(MessageBoxAnswerer answerer);
const QList<MessageBoxRequest> &recordedMessageBoxes();
void clearRecordedMessageBoxes();
