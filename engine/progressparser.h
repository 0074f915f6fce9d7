#pragma once
// Parsing of ffmpeg's progress lines ("frame= ... fps= ... time= ...
// bitrate= ...kbits/s") into the process-wide ProgressState, for the encoder
// runs of a job and for the preview-frame extraction. The state is never
// reset: each field keeps its last value until a parser writes it again.
#include "engine/jobtiming.h"

#include <QElapsedTimer>
#include <QString>

struct ProgressState
{
    int frame = 0;
    int totalFrames = 0;
    double percent = 0.0; // 0 to 100, in hundredths of a percent
    QString fps;
    QString bitrate;
    Duration position;
    Duration elapsedTime;
    Duration timeLeft;
};

// Parses one line of an encoder run. duration: the job's duration (may be
// unknown); totalFrames: frames expected for the job; timer: the run's
// stopwatch (an invalid timer counts as 0 ms); offset: time spent before the
// last resume. Returns true when the line was a progress line (the state was
// written), false otherwise (the state is untouched).
bool parseEncodeProgress(const QString &line, const Duration &duration, int totalFrames,
                         const QElapsedTimer &timer, const Duration &offset);

// Parses one line of the preview-frame extraction; writes only the percent.
bool parseExtractProgress(const QString &line, const Duration &duration);

// The frames a job is expected to have: its frame-rate text (trimmed, read
// as a number) times the whole seconds of its duration; 0 when either is not
// usable.
int expectedFrames(const QString &frameRate, const Duration &duration);

// Percent of the duration that the position reached: the ceiling at the next
// hundredth, at most 100; 0 when both are zero, 100 for a position past zero
// against an invalid or zero duration.
double progressPercentOf(const Duration &position, const Duration &duration);

double progressPercent();
void setProgressPercent(double value);
QString progressFps();
void setProgressFps(const QString &value);
QString progressBitrate();
void setProgressBitrate(const QString &value);
Duration progressPosition();
void setProgressPosition(const Duration &value);
Duration progressElapsed();
void setProgressElapsed(const Duration &value);
Duration progressTimeLeft();
void setProgressTimeLeft(const Duration &value);
void setProgressFrame(int value);
void setProgressTotalFrames(int value);

// A copy of the whole record (for diagnostics and tests).
ProgressState progressStateSnapshot();
