#pragma once
// What the tool worker needs to know of the job it runs to read the job's
// progress: the source duration (unknown when the probe found none) and the
// output frame rate as text. `Duration` is a length of time of any size (a
// QTime ends at 24 hours, a source or an encode may last longer).
#include <QString>
#include <QTime>
#include <QVariant>

class Duration
{
public:
    Duration() = default; // unknown
    // A time of day read as the time since midnight; an invalid time is an
    // unknown duration.
    Duration(const QTime &time)
        : m_ms(time.isValid() ? QTime(0, 0).msecsTo(time) : -1)
    { }

    static Duration fromMSecs(qint64 ms)
    {
        Duration d;
        d.m_ms = ms < 0 ? -1 : ms;
        return d;
    }
    static Duration fromParts(qint64 hours, qint64 minutes, qint64 seconds, qint64 ms = 0)
    {
        return fromMSecs(((hours * 60 + minutes) * 60 + seconds) * 1000 + ms);
    }

    bool isValid() const { return m_ms >= 0; }
    qint64 msecs() const { return m_ms < 0 ? 0 : m_ms; } // 0 when unknown
    qint64 seconds() const { return msecs() / 1000; }

    // "hh:mm:ss" (with milliseconds: "hh:mm:ss.zzz"); the hours go on past 23.
    QString toString(bool withMs = false) const
    {
        if (!isValid())
            return QString();
        const qint64 s = m_ms / 1000;
        QString text = QStringLiteral("%1:%2:%3")
                           .arg(s / 3600, 2, 10, QLatin1Char('0'))
                           .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
                           .arg(s % 60, 2, 10, QLatin1Char('0'));
        if (withMs)
            text += QStringLiteral(".%1").arg(m_ms % 1000, 3, 10, QLatin1Char('0'));
        return text;
    }

    // The stored form (the "dur" key): a QTime below 24 hours, as the queue
    // has always been stored; longer ones as "hh:mm:ss.zzz" with the hours
    // above 23 (which an older reader takes as an unknown duration); an
    // unknown one as an invalid QTime.
    QVariant toStored() const
    {
        if (isValid() && m_ms >= 24LL * 3600 * 1000)
            return toString(true);
        return isValid() ? QVariant(QTime(0, 0).addMSecs(int(m_ms))) : QVariant(QTime());
    }
    static Duration fromStored(const QVariant &value)
    {
        if (value.typeId() == QMetaType::QTime)
            return Duration(value.toTime());
        const QStringList parts = value.toString().split(QLatin1Char(':'));
        if (parts.size() != 3)
            return Duration(value.toTime());
        bool okH = false, okM = false, okS = false;
        const qint64 h = parts.at(0).toLongLong(&okH);
        const qint64 m = parts.at(1).toLongLong(&okM);
        const double s = parts.at(2).toDouble(&okS);
        if (!okH || !okM || !okS || h < 0 || h > 1000000 || m < 0 || m > 59 || s < 0 || s >= 60)
            return Duration();
        return fromMSecs((h * 60 + m) * 60000 + qint64(s * 1000 + 0.5));
    }

    friend bool operator==(const Duration &a, const Duration &b) { return a.m_ms == b.m_ms; }
    friend bool operator!=(const Duration &a, const Duration &b) { return a.m_ms != b.m_ms; }
    friend bool operator<(const Duration &a, const Duration &b) { return a.m_ms < b.m_ms; }
    friend bool operator<=(const Duration &a, const Duration &b) { return a.m_ms <= b.m_ms; }
    friend bool operator>(const Duration &a, const Duration &b) { return a.m_ms > b.m_ms; }
    friend bool operator>=(const Duration &a, const Duration &b) { return a.m_ms >= b.m_ms; }

private:
    qint64 m_ms = -1; // -1: unknown
};
Q_DECLARE_METATYPE(Duration)

struct JobTiming
{
    Duration duration;
    QString frameRate;
};
