#pragma once
// Parsers of ffprobe's description of a file (its standard error, one line at
// a time) into the result stores, and of the Vulkan device lines that a
// Vulkan-based filter prints when it starts. A line that does not match a
// parser's patterns is ignored by it.
#include "engine/jobtiming.h"

#include <QString>
#include <QTime>

// The duration line of the probe being read ("Duration: ..., start: ...,
// bitrate: ... kb/s"); ffprobe prints it before the stream lines. Emptied by
// the caller before the main input's probe and before each batch file's probe.
extern QString durationLine;
void clearDurationLine();

void initStreamRegexes();
void initVideoRegexes();

void parseDurationLine(const QString &line);
void parseVideoStream(const QString &line);      // fills SourceVideoInfo
void parseBatchVideoStream(const QString &line); // appends one BatchFileInfo entry
void parseAudioStream(const QString &line);      // appends one SourceAudioStreams entry
void parseSubtitleStream(const QString &line);   // appends one SourceSubtitleStreams entry
void parseChapters(const QString &line);         // sets hasChapters
void parseVulkanDevice(const QString &line);     // appends to VulkanDevices

// The colour properties that ffprobe prints in parentheses after the pixel
// format, e.g. "tv, bt2020nc/bt2020/smpte2084, progressive". ffprobe writes
// matrix/primaries/transfer, or a single name when all three are the same;
// range, field order and the other items are left out. Empty texts when the
// list names no colour property.
struct ColorProperties
{
    QString matrix;
    QString transfer;
    QString primaries;
};
ColorProperties parseColorList(const QString &list);

// The time of a "h:m:s.fraction" text; the fraction is read as decimal
// digits of a second ("45" is 450 ms). Any count of hours; unknown when a
// part is not a number or minutes or seconds are 60 or more.
Duration timeFromParts(const QString &hours, const QString &minutes, const QString &seconds,
                       const QString &fraction);
