// Fuzz driver for the tool-output parsers: random bytes, mutated tool lines
// and over-long lines go through the line splitter into every parser (probe
// description, failure recognition, progress). Nothing may crash, and no
// single line may take long.
//
//   fuzz_parsers [--seconds N] [--seed S]
//
// Built with clang and MORVANTIX_LIBFUZZER defined, the same code is a
// libFuzzer target instead.
#include "engine/errorscan.h"
#include "engine/linesplitter.h"
#include "engine/probeparser.h"
#include "engine/progressparser.h"
#include "engine/stores.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The slowest line seen, for the report.
double g_slowestMs = 0;
// Holds at most the first 120 characters of the line, so that a line of megabytes does not flood
// the report.
QByteArray g_slowestLine;

// Gives one line to every parser in turn, whatever kind of line it is, and times the whole series.
// The recorded time is therefore the sum over all parsers, not the cost of a single one.
void parseLine(const QString &line)
{
    const auto start = std::chrono::steady_clock::now();
    parseDurationLine(line);
    parseVideoStream(line);
    parseBatchVideoStream(line);
    parseAudioStream(line);
    parseSubtitleStream(line);
    parseChapters(line);
    parseVulkanDevice(line);
    scanErrors(line);
    QElapsedTimer timer;
    timer.start();
    parseEncodeProgress(line, QTime(0, 1, 0), 1500, timer, QTime(0, 0, 3));
    // The degenerate state: a null duration, no frames, a timer that was never started and a null
    // time. The progress code has to cope with all of these at once.
    parseEncodeProgress(line, QTime(), 0, QElapsedTimer(), QTime());
    parseExtractProgress(line, QTime(0, 0, 0));
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (ms > g_slowestMs) {
        g_slowestMs = ms;
        g_slowestLine = line.left(120).toUtf8();
    }
}

// Keeps the stores from growing without bound over a long run.
void trimStores()
{
    // The parsers add to stores that outlive a line, and this runs once per input, after its last
    // line. A store can thus pass 1000 within one input before it is emptied.
    if (batchCount() > 1000)
        clearBatchInfo();
    if (audioStreamCount() > 1000)
        clearAudioStreams();
    if (subtitleStreamCount() > 1000)
        clearSubtitleStreams();
    if (vulkanDeviceCount() > 1000)
        clearVulkanDevices();
}

// Feeds the bytes to a splitter in pieces of the given sizes and parses
// every line it hands on, the rest included.
void feedInPieces(const QByteArray &bytes, const std::vector<int> &pieces)
{
    LineSplitter splitter;
    qsizetype at = 0;
    size_t p = 0;
    while (at < bytes.size()) {
        // The sizes are used in rotation: {4096, 1, 65536} cuts 4096 bytes, then 1, then 65536,
        // then 4096 again. An empty list feeds everything at once. The minimum of 1 keeps the loop
        // moving, since a size of 0 would never advance the position.
        const int n = pieces.empty() ? int(bytes.size()) : qMax(1, pieces[p++ % pieces.size()]);
        for (const QString &line : splitter.feed(bytes.mid(at, n)))
            parseLine(line);
        at += n;
    }
    // Bytes after the last line end stay in the splitter until it is told that the input is over;
    // without this call they would never reach a parser.
    const QString rest = splitter.finish();
    if (!rest.isEmpty())
        parseLine(rest);
    trimStores();
}

// A xorshift generator: the same seed gives the same sequence of numbers, so a run can be repeated
// from the seed in its report.
class Random
{
public:
    // A state of 0 would stay 0 through every shift and xor, so seed 0 is replaced by a fixed
    // nonzero value.
    explicit Random(uint64_t seed)
        : m_state(seed ? seed : 0x9E3779B97F4A7C15ull)
    {
    }
    uint64_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    // Returns 0 to n - 1. For n of 0 or less it returns 0 without drawing a number, which lets
    // callers pass the length of an empty line.
    int below(int n) { return n <= 0 ? 0 : int(next() % uint64_t(n)); }

private:
    uint64_t m_state;
};

const char *const kTemplates[] = {
    "  Duration: 00:00:01.02, start: 0.000000, bitrate: 97 kb/s",
    "  Stream #0:0: Video: h264 (High 10), yuv420p10le(tv, bt709, progressive), 64x48 [SAR 1:1 "
    "DAR 4:3], 25 fps, 25 tbr, 1k tbn",
    "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(tv, "
    "bt2020nc/bt2020/smpte2084, progressive), 3840x2160, 23.98 fps, 23.98 tbr, 24k tbn (default)",
    "  Stream #0:1[0x101](eng): Audio: ac3 ([129][0][0][0] / 0x0081), 48000 Hz, 5.1(side), fltp, "
    "448 kb/s",
    "  Stream #0:2(ger): Subtitle: subrip (default)",
    "  Chapters:",
    "[0 NVIDIA GeForce RTX 3080]  queueC=2[8]  queueG=0[16]",
    "frame=  100 fps= 25 q=28.0 size=     256kB time=00:01:00.00 bitrate= 118.5kbits/s speed=1x",
    "gpu_thread must be between 1 and 4",
    "pipe:: Invalid data found when processing input",
    "Codec 'h264' (27) is not supported by the bitstream filter 'hevc_mp4toannexb'.",
    "torch.cuda.OutOfMemoryError: CUDA out of memory. Tried to allocate 2 MiB",
};
constexpr int kTemplateCount = int(sizeof kTemplates / sizeof kTemplates[0]);

// Mostly characters that mean something in tool lines, plus line ends, a two-byte UTF-8 character
// and the byte 0xff, which is never valid in UTF-8.
const char kAlphabet[] = "Stream#0:[]()x,./ VideoAudioSubtitle:Hz fps tbr kb/s frame=time=bitrate="
                         "0123456789\r\n\t-_'\"\\\xc3\xa9\xff";

// Makes 1 to 8 random edits to a copy of a template. An edit may insert a line end, so the result
// can be split into several lines.
QByteArray mutated(Random &rng)
{
    QByteArray line = kTemplates[rng.below(kTemplateCount)];
    const int edits = 1 + rng.below(8);
    for (int e = 0; e < edits; ++e) {
        // The position may equal the length, so an insertion can append; removing and overwriting
        // check for that case first.
        const int at = rng.below(int(line.size()) + 1);
        // The 1 subtracted leaves out the terminating null of the string literal.
        const char c = kAlphabet[rng.below(int(sizeof kAlphabet) - 1)];
        switch (rng.below(4)) {
        case 0:
            line.insert(at, c);
            break;
        case 1:
            if (at < line.size())
                line.remove(at, 1 + rng.below(4));
            break;
        case 2:
            if (at < line.size())
                line[at] = c;
            break;
        default: // repeat a piece of the line
            // One such edit adds at most 39 * 20 = 780 bytes, which bounds how far a line can
            // grow.
            line.insert(at, line.mid(rng.below(int(line.size())), rng.below(40)).repeated(1 + rng.below(20)));
            break;
        }
    }
    return line + (rng.below(2) ? "\n" : "\r");
}

QByteArray randomBytes(Random &rng, int n)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char(rng.next() & 0xff);
    return b;
}

// Lines built to make backtracking patterns work hard, and lines far longer
// than any tool writes.
QList<QByteArray> hardLines()
{
    QList<QByteArray> lines;
    lines << QByteArray("Stream #0:") + QByteArray("[", 1).repeated(50000)
          << QByteArray("Stream #0:0") + QByteArray("(", 1).repeated(50000) + " Audio:"
          << QByteArray("Stream #0:0: Video: ") + QByteArray("a(", 2).repeated(30000)
          << QByteArray("Stream #0:0: Video: h264, yuv420p(") + QByteArray("tv, ").repeated(20000)
          << QByteArray("  Duration: ") + QByteArray("0:").repeated(30000)
          << QByteArray("frame=") + QByteArray("9").repeated(100000) + " fps=" + QByteArray("9").repeated(100000)
          << QByteArray("time=") + QByteArray("1:").repeated(50000)
          << QByteArray(" 1x").repeated(50000) + " fps"
          << QByteArray("gpu_thread must be between ") + QByteArray("1").repeated(100000)
          << QByteArray("[0 ").repeated(50000) + "queueC="
          << QByteArray("x").repeated(3 * 1024 * 1024); // no line end at all
    return lines;
}

} // namespace

#ifdef MORVANTIX_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // The first piece size comes from the input's length, so a given input is always cut the same
    // way: 10 bytes give 1 + 10 % 7 = 4.
    feedInPieces(bytes, {1 + int(size % 7), 64, 3});
    return 0;
}
#else
int main(int argc, char **argv)
{
    double seconds = 3;
    uint64_t seed = 1;
    // Options are read in pairs: an unknown name is skipped with its value, and a last name
    // without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--seed"))
            seed = std::strtoull(argv[i + 1], nullptr, 10);
    }
    Random rng(seed);
    // The clock starts before the hard lines, so their time counts towards the seconds allowed.
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };

    for (const QByteArray &line : hardLines())
        feedInPieces(line + "\n", {4096, 1, 65536});
    // Taken before the random rounds, so the report can tell the hard lines' worst time from that
    // of the whole run.
    const double hardMs = g_slowestMs;

    long rounds = 0;
    while (elapsed() < seconds) {
        QByteArray input;
        const int lines = 1 + rng.below(30);
        // About four in five pieces are mutated lines. Random bytes need not end in a line end, so
        // they can run into the piece that follows.
        for (int i = 0; i < lines; ++i)
            input += rng.below(5) ? mutated(rng) : randomBytes(rng, rng.below(300));
        std::vector<int> pieces;
        // One to six sizes, each drawn from 1 to 8 or from 1 to 512, so that cuts often fall
        // inside a line.
        for (int i = 0, n = 1 + rng.below(6); i < n; ++i)
            pieces.push_back(1 + rng.below(rng.below(2) ? 8 : 512));
        feedInPieces(input, pieces);
        ++rounds;
    }

    std::printf("fuzz_parsers: %ld rounds in %.1f s (seed %llu); slowest line %.1f ms "
                "(hard lines %.1f ms): %s\n",
                rounds, elapsed(), static_cast<unsigned long long>(seed), g_slowestMs, hardMs,
                g_slowestLine.constData());
    // A line that takes this long means a pattern that backtracks without
    // bound: the tool worker would stall the window.
    constexpr double kLimitMs = 500;
    if (g_slowestMs > kLimitMs) {
        std::fprintf(stderr, "fuzz_parsers: a line took %.1f ms (limit %.0f ms)\n", g_slowestMs,
                     kLimitMs);
        return 1;
    }
    return 0;
}
#endif
