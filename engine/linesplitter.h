#pragma once
// Turns the pieces in which a tool writes its error output into whole lines.
// ffmpeg and ffprobe write one line in several writes and end progress lines
// with a carriage return, so a read can end anywhere inside a line. Lines are
// split at line feed and at carriage return; empty lines are dropped. A
// stretch without either that grows past maxLineBytes is handed on in pieces
// of that size, so a tool that never ends a line cannot grow the buffer
// without bound.
#include <QByteArray>
#include <QString>
#include <QStringList>

class LineSplitter
{
public:
    static constexpr int kDefaultMaxLineBytes = 64 * 1024;

    explicit LineSplitter(int maxLineBytes = kDefaultMaxLineBytes);

    // Appends a piece of output; returns the lines it completed (UTF-8).
    QStringList feed(const QByteArray &bytes);
    // The unfinished rest, handed on when the output ends (empty when none).
    QString finish();

private:
    QByteArray m_pending;
    int m_maxLineBytes;
};
