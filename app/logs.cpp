// The user log pane and the running job's process log file.
#include "app/mainwindow.h"
#include "forms/mainwindowui.h"

#include <QFile>
#include <QFont>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextStream>
#include <QTime>

namespace {
QString logStamp()
{
    return QStringLiteral("[%1]: ").arg(QTime::currentTime().toString(Qt::TextDate));
}
} // namespace

void Morvantix::userLog(const QString &text, bool bold, bool error, bool warning)
{
    const bool plainLine = !bold && !error && !warning;
    if (userLogBatched && plainLine) {
        userLogPending += logStamp() + text + QLatin1Char('\n');
        return;
    }
    if (!userLogPending.isEmpty()) {
        appendToUserLog(userLogPending, QString(), false, false, false);
        userLogPending.clear();
    }
    appendToUserLog(logStamp(), text + QLatin1Char('\n'), bold, error, warning);
}

void Morvantix::openUserLogBatch()
{
    userLogBatched = true;
}

void Morvantix::closeUserLogBatch()
{
    userLogBatched = false;
    if (!userLogPending.isEmpty())
        appendToUserLog(userLogPending, QString(), false, false, false);
    userLogPending.clear();
}

void Morvantix::appendToUserLog(const QString &plainText, const QString &styledText, bool bold,
                                bool error, bool warning)
{
    QTextEdit *pane = ui->LogsOutRTxtBox;
    // The pane's own cursor follows the new line only when it stood at the
    // end; a place the user clicked or a selection is left alone.
    const bool following = pane->textCursor().atEnd() && !pane->textCursor().hasSelection();

    // Lines are always appended at the end of the log, wherever the user has
    // put the pane's cursor.
    QTextCursor cursor(pane->document());
    cursor.movePosition(QTextCursor::End);

    QTextCharFormat plain;
    plain.setForeground(QColor(Qt::black));
    plain.setFontWeight(QFont::Normal);
    cursor.insertText(plainText, plain);

    if (!styledText.isEmpty()) {
        QTextCharFormat styled = plain;
        if (bold)
            styled.setFontWeight(QFont::Bold);
        if (warning)
            styled.setForeground(QColor(Qt::darkYellow));
        if (error)
            styled.setForeground(QColor(Qt::red));
        cursor.insertText(styledText, styled);
    }

    if (following) {
        pane->moveCursor(QTextCursor::End);
        pane->setCurrentCharFormat(plain);
        pane->ensureCursorVisible();
    }
}

void Morvantix::processLog(const QString &line)
{
    // The job's log file is opened at its first line and stays open for the
    // lines after it; each line is flushed to the file as it is logged, so
    // the file is whole on disk at any moment and can be read while the job
    // runs. Without a file name (no job yet) nothing is written. A line that
    // does not reach the file is recorded once, with the system's reason.
    if (processLogFile->fileName().isEmpty())
        return;
    if (!processLogFile->isOpen()
        && !processLogFile->open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (processLogLoss.isEmpty())
            processLogLoss = processLogFile->errorString();
        return;
    }
    *processLogStream << line << '\n';
    processLogStream->flush();
    if (!processLogFile->flush() && processLogLoss.isEmpty())
        processLogLoss = processLogFile->errorString();
}

void Morvantix::writeFile(const QString &line)
{
    processLog(line);
}
