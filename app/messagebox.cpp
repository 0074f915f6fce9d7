#include "messagebox.h"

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
} // namespace

QMessageBox::StandardButton showMessageBox(QWidget *parent, int kind, const QString &title,
                                           const QString &text, QMessageBox::StandardButton b1,
                                           QMessageBox::StandardButton b2,
                                           QMessageBox::StandardButton b3)
{
    const QMessageBox::StandardButtons buttons = QMessageBox::StandardButtons(b1) | b2 | b3;
    if (answerer()) {
        const MessageBoxRequest request{kind, title, text, buttons};
        records().append(request);
        // Copy: the answerer may replace itself while it runs.
        const MessageBoxAnswerer fn = answerer();
        return fn(request);
    }
    switch (kind) {
    case CriticalBox:
        return QMessageBox::critical(parent, title, text, buttons, QMessageBox::NoButton);
    case WarningBox:
        return QMessageBox::warning(parent, title, text, buttons, QMessageBox::NoButton);
    case InformationBox:
        return QMessageBox::information(parent, title, text, buttons, QMessageBox::NoButton);
    case QuestionBox:
        return QMessageBox::question(parent, title, text, buttons, QMessageBox::NoButton);
    default:
        return QMessageBox::NoButton;
    }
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
