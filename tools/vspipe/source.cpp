/*
 * Describes a video file as a SourceIndex and plays a clip through ffmpeg. indexSource stamps the
 * file, tries the cached index, and otherwise has ffprobe list the packets and the stream,
 * building a fresh index that is cached and copied out only once it has passed every check.
 * renderClip takes the path and stream number from the index held in its clip and turns them, with
 * the clip's filters, into one ffmpeg command line. No state is kept between calls except the
 * cache file.
 */
#include "source.h"

#include "child.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sys/stat.h>

namespace standin {

namespace {

constexpr const char *kIndexMagic = "# Morvantix vspipe stand-in source index (not an L-SMASH index)";
constexpr int kIndexVersion = 1;

// File names reach ffmpeg and ffprobe through the file protocol, so that a
// name such as "concat:a|b" or "-x" is only ever a file name.
std::string fileUrl(const std::string &path) { return "file:" + path; }

// Keeps a path on one line of the index file: "a b" becomes "a%20b" and a newline "%0A". Since '%'
// itself becomes "%25", two different paths never escape to the same text, so loadCache can
// compare escaped forms without decoding.
std::string escapePath(const std::string &path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // The byte must be unsigned: 0xC3 gives hex[12] and hex[3], "%C3", where a negative char would
    // index before the table.
    for (unsigned char c : path) {
        if (c <= 0x20 || c >= 0x7F || c == '%') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Accepts "30000/1001" but refuses "25" (one number only) and "0/0". The outputs are written only
// on success.
bool parseRate(const std::string &text, long long *num, long long *den)
{
    long long n = 0, d = 0;
    if (std::sscanf(text.c_str(), "%lld/%lld", &n, &d) != 2 || n <= 0 || d <= 0)
        return false;
    *num = n;
    *den = d;
    return true;
}

struct FileStamp
{
    long long size = -1;
    long long mtimeNs = 0;
};

// stat follows symbolic links, so a link to a regular file passes, while directories and pipes are
// refused.
bool stampOf(const std::string &path, FileStamp *stamp)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    stamp->size = st.st_size;
    // Widened before multiplying so that the product is computed in 64 bits: 5 s and 7 ns give
    // 5000000007.
    stamp->mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return true;
}

// Splits at the first '=', so a value may itself contain '=', which escapePath leaves as it is.
// Lines without one are skipped, and the last of several equal keys wins.
std::map<std::string, std::string> readKeyValues(std::istream &in)
{
    std::map<std::string, std::string> values;
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

bool loadCache(const std::string &cachePath, const std::string &sourcePath, const FileStamp &stamp,
               vsscript::SourceIndex *index)
{
    std::ifstream in(cachePath);
    std::string first;
    if (!in || !std::getline(in, first) || first != kIndexMagic)
        return false;
    std::map<std::string, std::string> v = readKeyValues(in);
    // A missing key reads as an empty string, which matches no number, so an incomplete header
    // counts as a cache miss.
    if (v["version"] != std::to_string(kIndexVersion) || v["source"] != escapePath(sourcePath)
        || v["size"] != std::to_string(stamp.size) || v["mtime"] != std::to_string(stamp.mtimeNs))
        return false;
    // The index is filled before the last checks, so its contents count only when the result is
    // true. A missing width, height or frame count becomes 0 and is refused below.
    index->path = sourcePath;
    index->streamIndex = std::atoi(v["stream"].c_str());
    index->width = std::atoi(v["width"].c_str());
    index->height = std::atoi(v["height"].c_str());
    index->pixFmt = v["pix_fmt"];
    index->frames = std::atoll(v["frames"].c_str());
    index->keyframes = std::atoll(v["keyframes"].c_str());
    return parseRate(v["fps"], &index->fpsNum, &index->fpsDen) && index->width > 0
           && index->height > 0 && !index->pixFmt.empty() && index->frames > 0;
}

void saveCache(const std::string &cachePath, const FileStamp &stamp, const vsscript::SourceIndex &index)
{
    std::ofstream out(cachePath, std::ios::trunc);
    out << kIndexMagic << "\n"
        << "version=" << kIndexVersion << "\n"
        << "source=" << escapePath(index.path) << "\n"
        << "size=" << stamp.size << "\n"
        << "mtime=" << stamp.mtimeNs << "\n"
        << "stream=" << index.streamIndex << "\n"
        << "width=" << index.width << "\n"
        << "height=" << index.height << "\n"
        << "pix_fmt=" << index.pixFmt << "\n"
        << "fps=" << index.fpsNum << "/" << index.fpsDen << "\n"
        << "frames=" << index.frames << "\n"
        << "keyframes=" << index.keyframes << "\n";
    // Closing flushes the buffer, so a late write error shows in the stream state tested next. A
    // failure only warns, because the caller already holds the complete index.
    out.close();
    if (!out)
        std::fprintf(stderr, "lsmas: could not write the index file %s\n", cachePath.c_str());
}

// The key=value fields of one line of ffprobe's compact output.
std::map<std::string, std::string> compactFields(const std::string &line)
{
    // Starting at the first '|' drops the section name: "packet|pos=564|flags=K__" gives pos=564
    // and flags=K__. The first field there lies between the bars at 6 and 14, hence the length 14
    // - 6 - 1 = 7.
    std::map<std::string, std::string> fields;
    size_t pos = line.find('|');
    while (pos != std::string::npos) {
        const size_t next = line.find('|', pos + 1);
        const std::string field = line.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1);
        const size_t eq = field.find('=');
        if (eq != std::string::npos)
            fields[field.substr(0, eq)] = field.substr(eq + 1);
        pos = next;
    }
    return fields;
}

} // namespace

bool indexSource(const std::string &sourcePath, const std::string &cachePath,
                 vsscript::SourceIndex *index, std::string *error)
{
    // Stamped before the pass, so a file that changes while it is being read no longer matches the
    // saved stamp next time.
    FileStamp stamp;
    if (!stampOf(sourcePath, &stamp)) {
        *error = "cannot open the source file " + sourcePath;
        return false;
    }
    if (!cachePath.empty() && loadCache(cachePath, sourcePath, stamp, index))
        return true;

    // One pass over the file: every packet of the first video stream (cover
    // pictures left out), read without decoding, then the stream's
    // description. Progress is the position reached in the file.
    vsscript::SourceIndex found;
    found.path = sourcePath;
    std::map<std::string, std::string> info;
    int shown = -1;
    // Prints only rising values, since packet positions can step backwards. Starting from -1 lets
    // the first 0 through.
    auto progress = [&](int percent) {
        if (percent > shown) {
            shown = percent;
            std::fprintf(stderr, "Creating lwi index file %d%%\n", percent);
        }
    };
    progress(0);
    std::string startError;
    const int listed = runLines(
        {"ffprobe", "-v", "error", "-select_streams", "V:0", "-show_entries",
         "packet=pos,flags:stream=index,width,height,pix_fmt,r_frame_rate",
         "-of", "compact", fileUrl(sourcePath)},
        [&](const std::string &line) {
            const std::map<std::string, std::string> fields = compactFields(line);
            if (line.compare(0, 7, "packet|") == 0) {
                ++found.frames;
                if (fields.count("flags") && fields.at("flags").compare(0, 1, "K") == 0)
                    ++found.keyframes;
                // A position that is absent or not a number becomes 0 and moves no progress.
                const long long pos = fields.count("pos") ? std::atoll(fields.at("pos").c_str()) : 0;
                if (stamp.size > 0 && pos > 0) {
                    // Position 564 of 1000 bytes shows 56. The cap at 99 keeps 100 for an index
                    // that has passed all checks.
                    const int p = static_cast<int>(pos * 100 / stamp.size);
                    progress(p > 99 ? 99 : p);
                }
            } else if (line.compare(0, 7, "stream|") == 0 && info.empty()) {
                info = fields;
            }
        },
        &startError);
    // A nonzero exit status rejects the file even if packets were counted. A negative result means
    // ffprobe did not run, so the start error is reported instead.
    if (listed != 0 || !info.count("index")) {
        *error = listed < 0 ? startError : "no readable video stream in " + sourcePath;
        return false;
    }
    found.streamIndex = std::atoi(info["index"].c_str());
    found.width = std::atoi(info["width"].c_str());
    found.height = std::atoi(info["height"].c_str());
    found.pixFmt = info["pix_fmt"];
    if (!parseRate(info["r_frame_rate"], &found.fpsNum, &found.fpsDen) || found.width <= 0
        || found.height <= 0 || found.pixFmt.empty() || found.pixFmt == "unknown") {
        *error = "the video stream of " + sourcePath + " has no usable size, pixel format or frame rate";
        return false;
    }
    if (found.frames == 0) {
        *error = "no video packets could be read from " + sourcePath;
        return false;
    }
    progress(100);
    if (!cachePath.empty())
        saveCache(cachePath, stamp, found);
    *index = found;
    return true;
}

int renderClip(const vsscript::Clip &clip, const std::string &outPath, long long stopAfterFrames)
{
    // Each filter brings its own comma and the format comes last: "hflip" with yuv420p gives
    // "hflip,format=yuv420p", and no filters give just "format=yuv420p".
    std::string chain;
    for (const std::string &f : clip.filters)
        chain += f + ",";
    chain += std::string("format=") + clip.format->pixFmt;

    std::vector<std::string> args = {"ffmpeg", "-nostdin", "-hide_banner", "-nostats", "-loglevel", "error",
                                     "-noautorotate"};
    // As a slow filter chain would: the frames come no faster than the clip's rate.
    if (const char *realTime = std::getenv("MORVANTIX_VSPIPE_REALTIME"); realTime && *realTime)
        args.push_back("-re");
    // ffmpeg applies options to the next file named, so the input options, including -re, must
    // already stand before -i. Passthrough keeps frames from being duplicated or dropped to even
    // out the rate.
    args.insert(args.end(), {"-i", fileUrl(clip.source.path),
                             "-map", "0:" + std::to_string(clip.source.streamIndex),
                             "-an", "-sn", "-dn", "-vf", chain, "-fps_mode", "passthrough"});
    // A negative count means no limit, while 0 is passed on as a real limit.
    if (stopAfterFrames >= 0) {
        args.push_back("-frames:v");
        args.push_back(std::to_string(stopAfterFrames));
    }
    // The lowered strictness lets the yuv4mpeg writer take pixel formats outside the standard set.
    // An output of "-" goes to standard output, so messages must stay on stderr.
    args.insert(args.end(), {"-strict", "-1", "-f", "yuv4mpegpipe", "-y",
                             outPath == "-" ? std::string("pipe:1") : fileUrl(outPath)});
    std::string error;
    const pid_t pid = startChild(args, -1, &error);
    if (pid < 0) {
        std::fprintf(stderr, "Error: %s\n", error.c_str());
        // The shell's status for a command that could not be found; otherwise the result comes
        // from waitChild.
        return 127;
    }
    return waitChild(pid);
}

} // namespace standin
