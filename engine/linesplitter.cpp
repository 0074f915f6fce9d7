/*
 * Holds output bytes between calls: feed returns the lines completed so far and keeps the rest,
 * which finish hands over after the last feed.
 */
#include "engine/linesplitter.h"

LineSplitter::LineSplitter(int maxLineBytes)
    : m_maxLineBytes(maxLineBytes > 0 ? maxLineBytes : kDefaultMaxLineBytes)
{
}

QStringList LineSplitter::feed(const QByteArray &bytes)
{
    QStringList lines;
    m_pending.append(bytes);
    qsizetype start = 0;
    const qsizetype n = m_pending.size();
    const char *data = m_pending.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = data[i];
        if (c == '\n' || c == '\r') {
            if (i > start)
                lines << QString::fromUtf8(data + start, i - start);
            start = i + 1;
        } else if (i + 1 - start >= m_maxLineBytes) {
            // With a limit of 4, "abcdef" and a line feed give "abcd" and "ef"; the limit counts
            // bytes, not characters.
            lines << QString::fromUtf8(data + start, i + 1 - start);
            start = i + 1;
        }
    }
    m_pending.remove(0, start);
    return lines;
}

QString LineSplitter::finish()
{
    const QString rest = QString::fromUtf8(m_pending);
    m_pending.clear();
    return rest;
}
