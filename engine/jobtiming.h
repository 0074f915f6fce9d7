#pragma once
// What the tool worker needs to know of the job it runs to read the job's
// progress: the source duration (an invalid time when the probe found none)
// and the output frame rate as text.
#include <QString>
#include <QTime>

struct JobTiming
{
    QTime duration;
    QString frameRate;
};
