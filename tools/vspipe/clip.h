#pragma once
// What a script builds: the source clip and the ffmpeg filters that stand for
// the conversions applied to it, with the clip's format, size and rate.
#include <string>
#include <vector>

namespace vsscript {

enum class ColorFamily {
    Gray,
    Yuv,
    Rgb,
};

// A VapourSynth format constant (vs.YUV420P10, ...), with the ffmpeg pixel
// format that holds the same samples.
struct VideoFormat
{
    const char *name;
    ColorFamily family;
    int bits;
    bool isFloat;
    const char *pixFmt;
    bool y4m; // ffmpeg can write it as YUV4MPEG2
};

const VideoFormat *formatByName(const std::string &name);
// How many luma samples share one chroma sample across (w) and down (h),
// as powers of two: 1 and 1 for 4:2:0, 1 and 0 for 4:2:2, 0 and 0 for 4:4:4,
// gray and RGB.
void chromaSubsampling(const VideoFormat &format, int *w, int *h);
// The format that the source filter delivers for a decoder's pixel format,
// or nullptr when the stand-in does not know it.
const VideoFormat *formatForPixFmt(const std::string &pixFmt);

// What the source indexer found out about the source's first video stream.
struct SourceIndex
{
    std::string path;     // absolute path of the source file (bytes)
    int streamIndex = -1; // ffmpeg stream number
    int width = 0;
    int height = 0;
    std::string pixFmt;
    long long fpsNum = 0;
    long long fpsDen = 1;
    long long frames = 0; // video packets in the file
    long long keyframes = 0;
};

struct Clip
{
    SourceIndex source;
    std::vector<std::string> filters; // ffmpeg filters, in order
    const VideoFormat *format = nullptr;
    int width = 0;
    int height = 0;
    long long fpsNum = 0;
    long long fpsDen = 1;
};

} // namespace vsscript
