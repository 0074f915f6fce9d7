#pragma once
// Process-wide per-job lists beside the main window's own: the source
// duration of each job (unknown when the probe found none) and its
// output frame rate as text. Entry i belongs to job i, row i of the job table.
#include "engine/jobtiming.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

extern QList<Duration> jobDurations;
extern QStringList jobFrameRates;

// Entry i; an index outside the list gives an unknown duration / empty text.
Duration jobDuration(int i);
QString jobFrameRate(int i);
// Both entries of job i, as the tool worker takes them with each run.
JobTiming jobTiming(int i);
void addJobDuration(const Duration &duration);
void addJobFrameRate(const QString &frameRate);
void removeJobDuration(int i);
void removeJobFrameRate(int i);
