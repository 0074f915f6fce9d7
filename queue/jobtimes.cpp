/*
 * Keeps two parallel lists under one job index; each is appended to and trimmed on its own, so
 * callers must change both to keep entry i on the same job.
 */
#include "queue/jobtimes.h"

QList<Duration> jobDurations;
QStringList jobFrameRates;

Duration jobDuration(int i)
{
    return (i >= 0 && i < jobDurations.size()) ? jobDurations.at(i) : Duration();
}

QString jobFrameRate(int i)
{
    return (i >= 0 && i < jobFrameRates.size()) ? jobFrameRates.at(i) : QString();
}

JobTiming jobTiming(int i)
{
    return {jobDuration(i), jobFrameRate(i)};
}

void addJobDuration(const Duration &duration)
{
    jobDurations.append(duration);
}

void addJobFrameRate(const QString &frameRate)
{
    jobFrameRates.append(frameRate);
}

void removeJobDuration(int i)
{
    // Later entries move down one: with 1 removed, entry 3 becomes 2.
    if (i >= 0 && i < jobDurations.size())
        jobDurations.removeAt(i);
}

void removeJobFrameRate(int i)
{
    if (i >= 0 && i < jobFrameRates.size())
        jobFrameRates.removeAt(i);
}
