/*
 * Holds the fixed table of clip formats and answers lookups on it by format name and by decoder
 * pixel format, and gives the chroma shifts of a format. A decoder name loses its byte-order
 * suffix, is mapped to a format name by a second table, and that name is then searched in the
 * first one. The pointers handed out lead into static constant storage, so they stay valid for the
 * whole run and must not be freed. The two tables are tied only by the spelling of the names, so a
 * rename has to be made in both.
 */
#include "clip.h"

#include <map>

namespace vsscript {

namespace {

// Each row gives the name, colour family, bits per sample, floating point or not, ffmpeg's pixel
// format and whether main() may write it as YUV4MPEG2. Samples wider than 8 bits use the
// little-endian layout, whatever byte order the decoder had.
const VideoFormat kFormats[] = {
    {"GRAY8", ColorFamily::Gray, 8, false, "gray", true},
    {"GRAY9", ColorFamily::Gray, 9, false, "gray9le", true},
    {"GRAY10", ColorFamily::Gray, 10, false, "gray10le", true},
    {"GRAY12", ColorFamily::Gray, 12, false, "gray12le", true},
    {"GRAY14", ColorFamily::Gray, 14, false, "gray14le", false},
    {"GRAY16", ColorFamily::Gray, 16, false, "gray16le", true},
    {"GRAYS", ColorFamily::Gray, 32, true, "grayf32le", false},
    {"YUV410P8", ColorFamily::Yuv, 8, false, "yuv410p", false},
    {"YUV411P8", ColorFamily::Yuv, 8, false, "yuv411p", true},
    {"YUV440P8", ColorFamily::Yuv, 8, false, "yuv440p", false},
    {"YUV420P8", ColorFamily::Yuv, 8, false, "yuv420p", true},
    {"YUV420P9", ColorFamily::Yuv, 9, false, "yuv420p9le", true},
    {"YUV420P10", ColorFamily::Yuv, 10, false, "yuv420p10le", true},
    {"YUV420P12", ColorFamily::Yuv, 12, false, "yuv420p12le", true},
    {"YUV420P14", ColorFamily::Yuv, 14, false, "yuv420p14le", true},
    {"YUV420P16", ColorFamily::Yuv, 16, false, "yuv420p16le", true},
    {"YUV422P8", ColorFamily::Yuv, 8, false, "yuv422p", true},
    {"YUV422P9", ColorFamily::Yuv, 9, false, "yuv422p9le", true},
    {"YUV422P10", ColorFamily::Yuv, 10, false, "yuv422p10le", true},
    {"YUV422P12", ColorFamily::Yuv, 12, false, "yuv422p12le", true},
    {"YUV422P14", ColorFamily::Yuv, 14, false, "yuv422p14le", true},
    {"YUV422P16", ColorFamily::Yuv, 16, false, "yuv422p16le", true},
    {"YUV444P8", ColorFamily::Yuv, 8, false, "yuv444p", true},
    {"YUV444P9", ColorFamily::Yuv, 9, false, "yuv444p9le", true},
    {"YUV444P10", ColorFamily::Yuv, 10, false, "yuv444p10le", true},
    {"YUV444P12", ColorFamily::Yuv, 12, false, "yuv444p12le", true},
    {"YUV444P14", ColorFamily::Yuv, 14, false, "yuv444p14le", true},
    {"YUV444P16", ColorFamily::Yuv, 16, false, "yuv444p16le", true},
    {"RGB24", ColorFamily::Rgb, 8, false, "gbrp", false},
    {"RGB27", ColorFamily::Rgb, 9, false, "gbrp9le", false},
    {"RGB30", ColorFamily::Rgb, 10, false, "gbrp10le", false},
    {"RGB36", ColorFamily::Rgb, 12, false, "gbrp12le", false},
    {"RGB42", ColorFamily::Rgb, 14, false, "gbrp14le", false},
    {"RGB48", ColorFamily::Rgb, 16, false, "gbrp16le", false},
    {"RGBS", ColorFamily::Rgb, 32, true, "gbrpf32le", false},
};

// Decoder pixel formats (without their "le"/"be" suffix) and the format that
// the source filter turns them into: packed and semi-planar layouts become
// planar, an alpha plane is left out.
const std::map<std::string, std::string> &sourceFormats()
{
    // clang-format off
    static const std::map<std::string, std::string> table = {
        {"gray", "GRAY8"}, {"gray9", "GRAY9"}, {"gray10", "GRAY10"}, {"gray12", "GRAY12"},
        {"gray14", "GRAY14"}, {"gray16", "GRAY16"}, {"ya8", "GRAY8"}, {"ya16", "GRAY16"},
        {"yuv410p", "YUV410P8"}, {"yuv411p", "YUV411P8"}, {"uyyvyy411", "YUV411P8"},
        {"yuv440p", "YUV440P8"}, {"yuvj440p", "YUV440P8"},
        {"yuv420p", "YUV420P8"}, {"yuvj420p", "YUV420P8"}, {"nv12", "YUV420P8"},
        {"nv21", "YUV420P8"}, {"yuva420p", "YUV420P8"},
        {"yuv420p9", "YUV420P9"}, {"yuva420p9", "YUV420P9"},
        {"yuv420p10", "YUV420P10"}, {"p010", "YUV420P10"}, {"yuva420p10", "YUV420P10"},
        {"yuv420p12", "YUV420P12"}, {"p012", "YUV420P12"},
        {"yuv420p14", "YUV420P14"},
        {"yuv420p16", "YUV420P16"}, {"p016", "YUV420P16"}, {"yuva420p16", "YUV420P16"},
        {"yuv422p", "YUV422P8"}, {"yuvj422p", "YUV422P8"}, {"yuyv422", "YUV422P8"},
        {"uyvy422", "YUV422P8"}, {"yvyu422", "YUV422P8"}, {"nv16", "YUV422P8"},
        {"yuva422p", "YUV422P8"},
        {"yuv422p9", "YUV422P9"}, {"yuva422p9", "YUV422P9"},
        {"yuv422p10", "YUV422P10"}, {"p210", "YUV422P10"}, {"y210", "YUV422P10"},
        {"nv20", "YUV422P10"}, {"yuva422p10", "YUV422P10"},
        {"yuv422p12", "YUV422P12"}, {"yuva422p12", "YUV422P12"},
        {"yuv422p14", "YUV422P14"},
        {"yuv422p16", "YUV422P16"}, {"p216", "YUV422P16"}, {"yuva422p16", "YUV422P16"},
        {"yuv444p", "YUV444P8"}, {"yuvj444p", "YUV444P8"}, {"nv24", "YUV444P8"},
        {"nv42", "YUV444P8"}, {"yuva444p", "YUV444P8"},
        {"yuv444p9", "YUV444P9"}, {"yuva444p9", "YUV444P9"},
        {"yuv444p10", "YUV444P10"}, {"p410", "YUV444P10"}, {"yuva444p10", "YUV444P10"},
        {"yuv444p12", "YUV444P12"}, {"yuva444p12", "YUV444P12"},
        {"yuv444p14", "YUV444P14"},
        {"yuv444p16", "YUV444P16"}, {"p416", "YUV444P16"}, {"yuva444p16", "YUV444P16"},
        {"gbrp", "RGB24"}, {"gbrap", "RGB24"}, {"rgb24", "RGB24"}, {"bgr24", "RGB24"},
        {"rgba", "RGB24"}, {"bgra", "RGB24"}, {"argb", "RGB24"}, {"abgr", "RGB24"},
        {"rgb0", "RGB24"}, {"bgr0", "RGB24"}, {"0rgb", "RGB24"}, {"0bgr", "RGB24"},
        {"pal8", "RGB24"},
        {"gbrp9", "RGB27"}, {"gbrp10", "RGB30"}, {"gbrap10", "RGB30"}, {"gbrp12", "RGB36"},
        {"gbrap12", "RGB36"}, {"gbrp14", "RGB42"}, {"gbrp16", "RGB48"}, {"gbrap16", "RGB48"},
        {"rgb48", "RGB48"}, {"bgr48", "RGB48"}, {"rgba64", "RGB48"}, {"bgra64", "RGB48"},
        {"gbrpf32", "RGBS"}, {"gbrapf32", "RGBS"},
    };
    // clang-format on
    return table;
}

} // namespace

// Compares names exactly, case included, and gives nullptr for an unknown one, so callers have to
// test the result.
const VideoFormat *formatByName(const std::string &name)
{
    // The loop variable must stay a reference: its address is returned, and a copy would be gone
    // after the return.
    for (const VideoFormat &f : kFormats)
        if (name == f.name)
            return &f;
    return nullptr;
}

// Gives the shifts that turn luma size into chroma size: {1, 1} makes 1920x1080 into 960x540, and
// {2, 0} divides only the width, by 4.
void chromaSubsampling(const VideoFormat &format, int *w, int *h)
{
    static const std::map<std::string, std::pair<int, int>> table = {
        {"YUV420", {1, 1}},
        {"YUV422", {1, 0}},
        {"YUV411", {2, 0}},
        {"YUV410", {2, 1}},
        {"YUV440", {0, 1}},
    };
    // Six characters are enough to tell the layouts apart: "YUV420P10" is looked up as "YUV420". A
    // shorter name such as "GRAY8" is used whole. YUV444, gray and RGB are not in the table and
    // get 0 for both shifts.
    const auto it = table.find(std::string(format.name).substr(0, 6));
    *w = it == table.end() ? 0 : it->second.first;
    *h = it == table.end() ? 0 : it->second.second;
}

// For example "yuv420p10le" becomes "yuv420p10", which maps to "YUV420P10" and so to that row. A
// pixel format outside the table gives nullptr.
const VideoFormat *formatForPixFmt(const std::string &pixFmt)
{
    std::string base = pixFmt;
    // The size test keeps the unsigned subtraction from wrapping on very short names. No key of
    // the table itself ends in "le" or "be", so cutting the suffix cannot damage a valid name.
    if (base.size() > 2 && (base.compare(base.size() - 2, 2, "le") == 0 || base.compare(base.size() - 2, 2, "be") == 0))
        base.resize(base.size() - 2);
    const auto it = sourceFormats().find(base);
    return it == sourceFormats().end() ? nullptr : formatByName(it->second);
}

} // namespace vsscript
