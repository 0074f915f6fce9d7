#include "engine/joboptions.h"

namespace {

constexpr int TwoPassMode = 2; // "Target bitrate (2 pass)" in every rate-control list
constexpr int EncodeMode = 1;  // audio
constexpr int SubtitleEncodeMode = 2;

int rateControlMode(const X26xOptions &o)
{
    return o.hardware ? o.hardwareMode : o.mode;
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
        return rateControlMode(o.video.avc) == TwoPassMode;
    case EncoderIndex::Hevc:
        return rateControlMode(o.video.hevc) == TwoPassMode;
    case EncoderIndex::Vp9:
        return o.video.vp9.mode == TwoPassMode;
    default:
        return false;
    }
}

bool encodesAudioTracks(const JobOptions &o)
{
    return o.tracks.audioOn && o.tracks.audioMode == EncodeMode;
}

bool encodesSubtitleTracks(const JobOptions &o)
{
    return o.tracks.subtitlesOn && o.tracks.subtitleMode == SubtitleEncodeMode;
}
