/*
 * Turns single lines of ffprobe's stream description into values for the result stores. Each
 * parser first looks for a fixed word in the line, then runs a precompiled pattern over the line's
 * head and does nothing when either fails. The duration comes on its own line ahead of the
 * streams, so parseDurationLine keeps it in durationLine, where the two video parsers pick it up
 * later. Both go through readVideoLine, which gathers all the picture's facts before anything is
 * stored. Texts that were not found are mostly stored as "?".
 */
#include "engine/probeparser.h"

#include "engine/stores.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

// Holds just the matched part of the line, from "Duration:" to "kb/s". Empty means no usable
// duration line since the last clear; the video parsers then report an unknown duration and
// bitrate.
QString durationLine;

namespace {

// ffprobe's description lines are short; anything longer is not one of them.
// Parsing only the head of a line keeps the patterns' cost bounded.
constexpr int kMaxParsedLine = 4096;

// Filled once by initStreamRegexes and not changed afterwards, so the references that streamRx
// hands out stay valid. The same holds for videoRegexes and videoRx.
QList<QRegularExpression> streamRegexes;
QList<QRegularExpression> videoRegexes;

// The values are positions in streamRegexes: their order must be the order in which
// initStreamRegexes appends the patterns.
enum StreamPattern {
    AudioLine,
    SubtitleLine,
    ChapterList,
};
// Positions in videoRegexes, bound to the append order in initVideoRegexes. A value added or moved
// here needs the same change there, or every later name picks the wrong pattern.
enum VideoPattern {
    DurationText,
    VideoLine,
    Bitrate,
    DurationParts,
    ColorList,
    FrameRate,
    TbrRate,
    Size,
    PixelFormat,
    StreamPrefix,
    FirstWord,
    VulkanDevice,
};

// Builds the patterns on first use, so a parser may be called without any set-up before it.
const QRegularExpression &streamRx(StreamPattern p)
{
    initStreamRegexes();
    return streamRegexes.at(p);
}

const QRegularExpression &videoRx(VideoPattern p)
{
    initVideoRegexes();
    return videoRegexes.at(p);
}

// Callers test for their fixed word on the full line and match on this head, so a word beyond the
// limit passes the first test but cannot match the pattern.
QString head(const QString &line)
{
    return line.size() > kMaxParsedLine ? line.left(kMaxParsedLine) : line;
}

QString orUnknown(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("?") : text;
}

// Cover art and still pictures also appear as "Video:" streams. The words are searched for in the
// whole head of the line, because "attached pic" stands at its end while a codec name such as
// "mjpeg" stands near its start.
bool isPictureLine(const QString &line)
{
    static const char *const words[] = {"attached pic", "mjpeg", "png", "gif", "tiff",
                                        "bmp", "heic", "tga", "webp", "avif"};
    for (const char *w : words) {
        if (line.contains(QLatin1String(w)))
            return true;
    }
    return false;
}

// The first parenthesised list right after the pixel format, as in
// "yuv420p10le(tv, bt2020nc/bt2020/smpte2084, progressive)". The text after
// the stream prefix starts with ", " and the pixel format; the list is the
// balanced parentheses that follow the format's name without a blank.
QString pixelFormatList(const QString &afterPrefix)
{
    // For ", yuv420p10le(tv, bt709)" this skips the comma and blank, then runs over the name up to
    // the opening parenthesis.
    int i = 0;
    const int n = int(afterPrefix.size());
    while (i < n && (afterPrefix.at(i) == QLatin1Char(',') || afterPrefix.at(i).isSpace()))
        ++i;
    const int nameStart = i;
    while (i < n && (afterPrefix.at(i).isLetterOrNumber() || afterPrefix.at(i) == QLatin1Char('_')))
        ++i;
    // A format without a list, as in ", yuv420p, 1920x1080", stops at the comma and gives an empty
    // text, so no later parenthesis is mistaken for the colour list.
    if (i == nameStart || i >= n || afterPrefix.at(i) != QLatin1Char('('))
        return QString();
    const int listStart = i + 1;
    // Counting the depth keeps an inner pair, as in "top coded first (swapped)", from ending the
    // list too early.
    int depth = 0;
    for (; i < n; ++i) {
        const QChar c = afterPrefix.at(i);
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth == 0)
            return afterPrefix.mid(listStart, i - listStart);
        else if (c == QLatin1Char(',') && depth == 0)
            break;
    }
    // Reached when the parentheses never balance, for instance in a line cut short by head(); a
    // partial list is not used.
    return QString();
}

// Compares the whole item, not a part of it. "unknown" is among the names, so an item that says
// only that is not taken for a colour name.
bool isRangeName(const QString &item)
{
    static const char *const names[] = {"tv", "pc", "full", "limited", "mpeg", "jpeg", "unknown"};
    for (const char *n : names) {
        if (item == QLatin1String(n))
            return true;
    }
    return false;
}

// Searches within the item, since field orders come in longer forms such as "top first" or "bottom
// coded first (swapped)".
bool isFieldOrder(const QString &item)
{
    return item.contains(QLatin1String("progressive")) || item.contains(QLatin1String("interlaced"))
           || item.contains(QLatin1String(" first"));
}

// Where the chroma samples sit is no colour property; without this test a lone "left" would be
// read as matrix, primaries and transfer at once.
bool isChromaLocation(const QString &item)
{
    static const char *const names[] = {"left", "center", "topleft", "top", "bottomleft", "bottom"};
    for (const char *n : names) {
        if (item == QLatin1String(n))
            return true;
    }
    return false;
}

// What every accepted video stream line yields, shared by the main input's
// and the batch files' parser.
struct VideoFacts
{
    QString codec; // first word of the codec text, commas removed, "?" when empty
    // Width and height stay 0 when the line states no size.
    int width = 0;
    int height = 0;
    QString colorMatrix;
    QString colorTransfer;
    QString colorPrimaries;
    QString frameRate;
    QString chromaBitDepth;
};

// "4:2:0/10-bit" from the pixel format's name; "?" when it names no sampling.
QString chromaBitDepthText(const QString &line)
{
    // In "yuv420p10le" the groups 2 to 4 take the digits 4, 2 and 0, and group 5 takes the 10
    // after the "p". A name without three digits before a "p", such as "nv12", does not match and
    // gives "?".
    const QRegularExpressionMatch pix = videoRx(PixelFormat).match(line);
    if (pix.captured(2).isEmpty())
        return QStringLiteral("?");
    // Eight-bit formats carry no number after the "p": "yuv420p" becomes "4:2:0/8-bit".
    const QString depth = pix.captured(5).isEmpty() ? QStringLiteral("8") : pix.captured(5);
    return QStringLiteral("%1:%2:%3/%4-bit")
        .arg(pix.captured(2), pix.captured(3), pix.captured(4), depth);
}

// Size, colours and frame rate, read from the line after its stream prefix.
void readPictureFacts(const QString &line, const QString &prefix, VideoFacts *out)
{
    const int prefixAt = prefix.isEmpty() ? -1 : int(line.indexOf(prefix));
    const QString afterPrefix = prefixAt < 0 ? QString() : line.mid(prefixAt + prefix.size());
    // The prefix holds the codec text with its tag, as in "(hvc1 / 0x31637668)". The size pattern
    // would read that tag as width 0 and height 31637668, so size and rate are searched for with
    // the prefix removed.
    QString shortened = line;
    if (!prefix.isEmpty())
        shortened.remove(prefix);

    // Without a match the captures are empty and toInt() turns them into 0.
    const QRegularExpressionMatch size = videoRx(Size).match(shortened);
    out->width = size.captured(1).toInt();
    out->height = size.captured(2).toInt();

    const ColorProperties colours = parseColorList(pixelFormatList(afterPrefix));
    out->colorMatrix = colours.matrix;
    out->colorTransfer = colours.transfer;
    out->colorPrimaries = colours.primaries;

    const QRegularExpressionMatch fps = videoRx(FrameRate).match(shortened);
    // The stream's fps value is preferred; tbr is the fallback for lines that print no fps. With
    // neither, the text is empty and tidyVideoFacts makes it "?".
    out->frameRate = fps.hasMatch() ? fps.captured(1) : videoRx(TbrRate).match(shortened).captured(1);
}

// The rounded NTSC-style rates are shown with their usual three decimals.
QString nominalFrameRate(const QString &rate)
{
    if (rate.contains(QLatin1String("23.98")))
        return QStringLiteral("23.976");
    if (rate.contains(QLatin1String("47.96")))
        return QStringLiteral("47.952");
    if (rate.contains(QLatin1String("95.91")))
        return QStringLiteral("95.904");
    return rate;
}

// A field order or range read where the matrix stands is no matrix; every
// text left empty reads "?".
void tidyVideoFacts(VideoFacts *out)
{
    static const char *const notAMatrix[] = {"progressive", "interlaced", "tv", "top first", "full"};
    for (const char *w : notAMatrix) {
        // Clearing has to come before orUnknown below, so that a rejected matrix ends as "?" and
        // not as an empty text.
        if (out->colorMatrix.contains(QLatin1String(w)))
            out->colorMatrix.clear();
    }
    out->colorMatrix = orUnknown(out->colorMatrix);
    out->colorTransfer = orUnknown(out->colorTransfer);
    out->colorPrimaries = orUnknown(out->colorPrimaries);
    out->codec = orUnknown(out->codec);
    out->colorTransfer.remove(QLatin1Char(','));
    out->codec.remove(QLatin1Char(','));
    // The placeholder passes through nominalFrameRate unchanged, as it contains none of the rates
    // looked for there.
    out->frameRate = nominalFrameRate(orUnknown(out->frameRate));
}

// Returns false for lines that are no video stream or are a picture, and leaves `out` untouched
// then. On true every text in it is filled, with "?" where nothing was found.
bool readVideoLine(const QString &fullLine, VideoFacts *out)
{
    if (!fullLine.contains(QLatin1String("Video:")))
        return false;
    const QString line = head(fullLine);
    if (isPictureLine(line))
        return false;
    const QRegularExpressionMatch stream = videoRx(VideoLine).match(line);
    if (!stream.hasMatch())
        return false;
    // The prefix runs from "Stream" up to the first comma, so what follows it begins with the
    // pixel format, as pixelFormatList expects.
    const QString prefix = videoRx(StreamPrefix).match(line).captured(1);
    // Keeps "h264" of "h264 (High) (avc1 / 0x31637661)"; profile and tag are dropped.
    out->codec = videoRx(FirstWord).match(stream.captured(1)).captured(1);
    out->chromaBitDepth = chromaBitDepthText(line);
    readPictureFacts(line, prefix, out);
    tidyVideoFacts(out);
    return true;
}

// The tests are case-sensitive and run on ffprobe's own lower-case names. "mpeg2video" loses its
// "video" and becomes "MPEG2"; a name without a case of its own, such as "hevc", is just put in
// capitals.
QString codecDisplayName(QString codec)
{
    if (codec.contains(QLatin1String("h264")))
        codec = QStringLiteral("AVC");
    if (codec.contains(QLatin1String("theora")))
        return QStringLiteral("Theora");
    if (codec.contains(QLatin1String("prores")))
        return QStringLiteral("ProRes");
    if (codec.contains(QLatin1String("video")))
        return codec.remove(QLatin1String("video")).toUpper();
    if (codec.contains(QLatin1String("huffyuv")))
        return QStringLiteral("HuffYUV");
    return codec.toUpper();
}

// Captures hours, minutes, seconds and fraction as printed: "Duration: 00:01:30.45" gives "00",
// "01", "30" and "45".
QRegularExpressionMatch durationParts()
{
    return videoRx(DurationParts).match(durationLine);
}

// Gives the unknown Duration when no line was kept, when its parts do not match, or when
// timeFromParts rejects them.
Duration durationFromLine()
{
    if (durationLine.isEmpty())
        return Duration();
    const QRegularExpressionMatch m = durationParts();
    if (!m.hasMatch())
        return Duration();
    return timeFromParts(m.captured(1), m.captured(2), m.captured(3), m.captured(4));
}

} // namespace

void clearDurationLine()
{
    durationLine.clear();
}

void initStreamRegexes()
{
    // The list is filled in a single statement, so a list that is not empty is complete. Appending
    // a second time would leave the first entries in use and only waste memory.
    if (!streamRegexes.isEmpty())
        return;
    // The stream id in brackets ("[0x101]") and the language in parentheses
    // ("(eng)") are both optional; only the parenthesised one is a language.
    // Anchored at the line start: ffprobe repeats the file name in other
    // lines, and a name may itself look like a stream line.
    const QString streamHead = QStringLiteral(
        "^\\s*Stream\\s?#0:([0-9]?[0-9]?)(?:\\[[^\\]]*\\])?(?:\\((\\w*)\\))?:?\\[?[^\\]]*\\]?:\\s?");
    // Appended in the order of StreamPattern. In the audio and subtitle patterns group 1 is the
    // stream's number, group 2 its language and group 3 its codec; the audio pattern adds the
    // sample rate as 4 and the channels as 5.
    streamRegexes
        << QRegularExpression(streamHead
                              + QStringLiteral("Audio:\\s?(\\w*)[^,]*,?\\s?([^\\s]*)\\sHz,\\s?([^,]*),?"))
        << QRegularExpression(streamHead + QStringLiteral("Subtitle:\\s?(\\w*)"))
        << QRegularExpression(QStringLiteral("\\s*Chapters:"));
}

void initVideoRegexes()
{
    if (!videoRegexes.isEmpty())
        return;
    // Appended in the order of VideoPattern, which videoRx uses as an index.
    videoRegexes
        << QRegularExpression(QStringLiteral(
               "(\\s*?Duration:\\s[0-9]*:[0-9]*:[^\\.]*\\.[^,]*,\\s?start:\\s?-?[0-9]*\\.[^,]*,"
               "\\s?bitrate:\\s?[0-9]*\\s?kb/s)"))
        << QRegularExpression(QStringLiteral(
               "^\\s*Stream\\s#0:[0-9]*[^V]*Video:\\s*([^,]*)[^(]*\\(?([^)]*)\\)?,\\s?[^\\s]*[^,]*?,?\\s?[^\\s]*"))
        << QRegularExpression(QStringLiteral("\\s?([0-9]*)\\s?kb/s"))
        << QRegularExpression(QStringLiteral("([0-9]*):([0-9]*):([0-9]*)\\.([^,]*)"))
        << QRegularExpression(QStringLiteral("([^,/]*),?([^,/]*),?/?([^/\\s]*)/?([^/\\s]*),?"))
        << QRegularExpression(QStringLiteral("(\\d*\\.?\\d*?)\\s?fps"))
        << QRegularExpression(QStringLiteral("(\\d*\\.?\\d*?)\\s?tbr"))
        << QRegularExpression(QStringLiteral("\\s(\\d+)x(\\d+)\\s?,?"))
        << QRegularExpression(QStringLiteral(
               "\\)?,\\s([a-z]*)([0-9])([0-9])([0-9])p([0-9]*)\\w*,?\\(?"))
        << QRegularExpression(QStringLiteral("^\\s*(Stream\\s#0:[0-9]*[^V]*Video:\\s*[^,]*)"))
        << QRegularExpression(QStringLiteral("([^\\s]*)"))
        << QRegularExpression(QStringLiteral("\\[[0-9]\\s([^\\]]*)\\]\\s*queueC="));
}

Duration timeFromParts(const QString &hours, const QString &minutes, const QString &seconds,
                       const QString &fraction)
{
    // Hours of any count (a source or an encode may last a day or more);
    // minutes and seconds below 60.
    bool ok = true;
    // An empty part counts as 0, while text that is no number or too large for an int clears `ok`
    // and makes the whole time unknown.
    const int h = hours.isEmpty() ? 0 : hours.toInt(&ok);
    if (!ok || h < 0 || h > 1000000)
        return Duration();
    const int m = minutes.isEmpty() ? 0 : minutes.toInt(&ok);
    if (!ok || m < 0 || m > 59)
        return Duration();
    const int s = seconds.isEmpty() ? 0 : seconds.toInt(&ok);
    if (!ok || s < 0 || s > 59)
        return Duration();
    // Hundredths as printed ("45") and any other count of digits.
    QString digits;
    // Stops at the first character that is no digit, so trailing text after the fraction does no
    // harm.
    for (const QChar c : fraction) {
        if (!c.isDigit())
            break;
        digits.append(c);
    }
    // Padding with zeros and cutting to three digits gives milliseconds: "45" becomes "45000" and
    // then 450, "5" gives 500, "123456" gives 123, and no digits give 0.
    const int ms = (digits + QStringLiteral("000")).left(3).toInt();
    return Duration::fromParts(h, m, s, ms);
}

ColorProperties parseColorList(const QString &list)
{
    ColorProperties colours;
    bool fromTriple = false;
    const QStringList items = list.split(QLatin1Char(','));
    for (QString item : items) {
        item = item.trimmed();
        if (item.isEmpty())
            continue;
        // Tested before the single names, and it overwrites them: the three separate values say
        // more than one name standing for all.
        if (item.contains(QLatin1Char('/'))) {
            // matrix/primaries/transfer
            const QStringList parts = item.split(QLatin1Char('/'));
            colours.matrix = parts.value(0).trimmed();
            colours.primaries = parts.value(1).trimmed();
            colours.transfer = parts.value(2).trimmed();
            fromTriple = true;
            continue;
        }
        // These items must be dropped before the single-name case below, which would otherwise
        // accept the first of them as a colour name.
        if (isRangeName(item) || isFieldOrder(item) || isChromaLocation(item)
            || item.endsWith(QLatin1String("bpc")))
            continue;
        // Only the first single name counts, and none after a triple, even if the triple's matrix
        // part was empty.
        if (!fromTriple && colours.matrix.isEmpty()) {
            // One name: matrix, primaries and transfer are all that name.
            colours.matrix = item;
            colours.primaries = item;
            colours.transfer = item;
        }
    }
    return colours;
}

void parseDurationLine(const QString &line)
{
    if (!line.contains(QLatin1String("Duration:")))
        return;
    // The pattern asks for a clock time, a start and a bitrate in kb/s. A line without them, such
    // as "Duration: N/A", leaves the earlier text in place, which is why durationLine has to be
    // cleared before each file.
    const QRegularExpressionMatch m = videoRx(DurationText).match(head(line));
    if (m.hasMatch())
        durationLine = m.captured(1);
}

// Needs the file's duration line to have gone through parseDurationLine already; a stream line
// that comes first is stored with an unknown duration.
void parseVideoStream(const QString &line)
{
    VideoFacts v;
    if (!readVideoLine(line, &v))
        return;
    QString durationText;
    QString bitrate;
    const Duration duration = durationFromLine();
    // The text keeps the parts as ffprobe printed them, so it is shown even where timeFromParts
    // finds the numbers out of range and the Duration is unknown.
    if (!durationLine.isEmpty()) {
        const QRegularExpressionMatch parts = durationParts();
        durationText = QStringLiteral("%1:%2:%3.%4")
                           .arg(parts.captured(1), parts.captured(2), parts.captured(3),
                                parts.captured(4));
        bitrate = videoRx(Bitrate).match(durationLine).captured(1);
    }
    setVideoCodec(codecDisplayName(v.codec));
    setVideoDuration(duration);
    setVideoDurationText(orUnknown(durationText));
    setVideoResolution(QStringLiteral("%1x%2").arg(v.width).arg(v.height));
    setVideoWidth(v.width);
    setVideoHeight(v.height);
    setVideoBitrate(orUnknown(bitrate));
    setVideoChromaBitDepth(v.chromaBitDepth);
    setVideoColorMatrix(v.colorMatrix);
    setVideoColorTransfer(v.colorTransfer);
    setVideoColorPrimaries(v.colorPrimaries);
    setVideoFrameRate(v.frameRate);
}

// Adds one value to each batch list or none at all, with placeholders for what was not found. That
// keeps the lists in step, so that one position means the same file in each. A new batch property
// must be added here on the same terms.
void parseBatchVideoStream(const QString &line)
{
    VideoFacts v;
    if (!readVideoLine(line, &v))
        return;
    // The codec stays as ffprobe names it, for example "h264"; only parseVideoStream turns it into
    // the display name.
    addBatchCodec(v.codec);
    addBatchColorMatrix(v.colorMatrix);
    addBatchColorPrimaries(v.colorPrimaries);
    addBatchColorTransfer(v.colorTransfer);
    addBatchWidth(v.width);
    addBatchHeight(v.height);
    addBatchDuration(durationFromLine());
    addBatchFrameRate(v.frameRate);
    addBatchChromaBitDepth(v.chromaBitDepth);
}

// "Stream #0:1(eng): Audio: aac (LC), 48000 Hz, 5.1(side), fltp" is stored as number "1", "ENG",
// "AAC", "48000Hz" and "5.1".
void parseAudioStream(const QString &line)
{
    if (!line.contains(QLatin1String("Audio:")))
        return;
    const QRegularExpressionMatch m = streamRx(AudioLine).match(head(line));
    if (!m.hasMatch())
        return;
    QString codec = m.captured(3);
    QString language = m.captured(2);
    QString sampleRate = m.captured(4);
    QString channels = m.captured(5);
    // Layouts that differ only in the side or back placing of the surround speakers are shown
    // alike.
    channels.remove(QStringLiteral("(side)"));

    if (channels.contains(QLatin1String("stereo")) || channels.contains(QLatin1String("2 channels")))
        channels = QStringLiteral("Stereo");
    else if (channels.contains(QLatin1String("mono")) || channels.contains(QLatin1String("1 channels")))
        channels = QStringLiteral("Mono");
    else if (channels.isEmpty())
        channels = QStringLiteral("?");

    // Shortens families of names, so that "pcm_s16le" reads "PCM", and sets the spelling of names
    // that plain capitals would get wrong.
    if (codec.contains(QLatin1String("vorbis")))
        codec = QStringLiteral("Vorbis");
    else if (codec.contains(QLatin1String("pcm")))
        codec = QStringLiteral("PCM");
    else if (codec.contains(QLatin1String("truehd")))
        codec = QStringLiteral("TrueHD");
    else if (codec.contains(QLatin1String("opus")))
        codec = QStringLiteral("Opus");
    else
        codec = orUnknown(codec.toUpper());

    // "und" is the language code for undetermined, so it is shown like a missing one.
    if (language.isEmpty() || language.contains(QLatin1String("und")))
        language = QStringLiteral("?");
    else
        language = language.toUpper();

    sampleRate = sampleRate.isEmpty() ? QStringLiteral("?") : sampleRate + QStringLiteral("Hz");

    // The count and the five lists grow together, once for each accepted line; an early return
    // after this point would leave them out of step.
    incAudioStreamCount();
    addAudioStreamCodec(codec);
    addAudioStreamLanguage(language);
    addAudioStreamSampleRate(sampleRate);
    addAudioStreamChannels(channels);
    addAudioStreamIndex(m.captured(1));
}

// Works like parseAudioStream: the count and its three lists grow together, and only after the
// pattern has matched.
void parseSubtitleStream(const QString &line)
{
    if (!line.contains(QLatin1String("Subtitle:")))
        return;
    const QRegularExpressionMatch m = streamRx(SubtitleLine).match(head(line));
    if (!m.hasMatch())
        return;
    const QString language = orUnknown(m.captured(2).toUpper());
    QString format = orUnknown(m.captured(3));
    // Replaces the known names inside the format text; others, such as "hdmv_pgs_subtitle", are
    // kept as ffprobe writes them.
    format.replace(QLatin1String("subrip"), QLatin1String("SRT"));
    format.replace(QLatin1String("webvtt"), QLatin1String("WebVTT"));
    format.replace(QLatin1String("ass"), QLatin1String("ASS"));
    format.replace(QLatin1String("mov_text"), QLatin1String("TXTT"));

    incSubtitleStreamCount();
    addSubtitleStreamLanguage(language);
    addSubtitleStreamIndex(m.captured(1));
    addSubtitleStreamCodec(format);
}

// Only ever sets the flag to true, so a file without chapters depends on it having been reset
// before its probe.
void parseChapters(const QString &line)
{
    if (!line.contains(QLatin1String("Chapters:")))
        return;
    if (streamRx(ChapterList).match(head(line)).hasMatch())
        setInputHasChapters(true);
}

// From "[0 Some GPU] queueC=" the name "Some GPU" is stored, without the device's number.
void parseVulkanDevice(const QString &line)
{
    if (!line.contains(QLatin1String("queueC=")))
        return;
    const QRegularExpressionMatch m = videoRx(VulkanDevice).match(head(line));
    if (m.hasMatch())
        addVulkanDevice(m.captured(1));
}
