/*
 * Answers questions about a job from its option values alone, keeping no state: whether it copies
 * the video, needs two passes or encodes queued tracks, and which file it writes.
 */
#include "engine/joboptions.h"

#include "platform/paths.h"

#include <QFileInfo>

namespace {

// "Target bitrate (2 pass)" in the rate-control list in use.
bool twoPassMode(const X26xOptions &o)
{
    return o.hardware ? o.hardwareMode == HardwareRate::TwoPass : o.mode == X26xRate::TwoPass;
}

} // namespace

bool isMuxing(const JobOptions &o)
{
    return o.video.encoder == EncoderIndex::Muxing;
}

bool isTwoPass(const JobOptions &o)
{
    switch (o.video.encoder) {
    case EncoderIndex::Avc:
        return twoPassMode(o.video.avc);
    case EncoderIndex::Hevc:
        return twoPassMode(o.video.hevc);
    case EncoderIndex::Vp9:
        return o.video.vp9.mode == Vp9Rate::TwoPass;
    default:
        return false;
    }
}

bool encodesAudioTracks(const JobOptions &o)
{
    return o.tracks.audioOn && o.tracks.audioMode == AudioMode::Encode;
}

bool encodesSubtitleTracks(const JobOptions &o)
{
    return o.tracks.subtitlesOn && o.tracks.subtitleMode == SubtitleMode::Encode;
}

QString batchOutputPath(const QString &folder, const QString &file, const QString &container)
{
    // The source's extension stays in the name, so clip.avi and clip.mkv do not collide: with .mp4
    // they become batch_clip.avi.mp4 and batch_clip.mkv.mp4.
    return platform::joinPath(folder, QStringLiteral("\\batch_") + QFileInfo(file).fileName())
           + container;
}

QString outputFile(const PathOptions &paths, int batchFile)
{
    // An index outside the list yields an empty file name, leaving just the batch_ prefix and the
    // container.
    if (paths.batch)
        return batchOutputPath(paths.output, paths.batchFiles.value(batchFile), paths.container);
    return paths.output + paths.container;
}
