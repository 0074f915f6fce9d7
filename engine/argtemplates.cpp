/*
 * Turns typed values into the text of ffmpeg and x265 options and appends that text to the shared
 * argument buffer. The template functions only return text; each add function calls one or two of
 * them and chooses the route: one argument, split at spaces, filter chain or x265 text. Filter and
 * x265 text is gathered apart from the argument list until addFilterChain or addX265ParamString
 * puts it there. The order of the add calls is therefore the order of the finished command line,
 * and separators and option names have to be added by calls of their own.
 */
#include "engine/argtemplates.h"

#include "engine/argbuffer.h"
#include "platform/paths.h"

#include <QList>

#include <algorithm>

namespace {

// A placeholder found in a template: where it starts, how long it is, its number.
struct Placeholder
{
    // Index of the '%' in the template; the length counts it too, so it is 2 or 3.
    int pos;
    int length;
    int number;
};

// Scans from left to right, so the result is ordered by position and no two entries overlap.
// fillTemplate relies on both when it copies the text between them.
QList<Placeholder> findPlaceholders(const QString &tpl)
{
    QList<Placeholder> found;
    // The bound leaves room for one digit after the '%', so a '%' at the very end stays plain text
    // and an empty template yields nothing.
    for (int i = 0; i + 1 < tpl.size(); ++i) {
        if (tpl.at(i) != QLatin1Char('%') || !tpl.at(i + 1).isDigit())
            continue;
        int number = tpl.at(i + 1).digitValue();
        int length = 2;
        // A second digit always belongs to the number: "%12" is placeholder 12, not placeholder 1
        // followed by "2". A third digit is plain text, so "%123" is placeholder 12 and then "3".
        if (i + 2 < tpl.size() && tpl.at(i + 2).isDigit()) {
            number = number * 10 + tpl.at(i + 2).digitValue();
            length = 3;
        }
        // "%0" and "%00" are not placeholders and stay in the text, while "%05" counts as number
        // 5.
        if (number == 0)
            continue;
        found.append({i, length, number});
        // Together with the loop's own ++i this resumes right behind the placeholder.
        i += length - 1;
    }
    return found;
}

// Only the template has to be Latin-1; the values are QStrings and keep all their characters.
// Without values a template free of placeholders comes back unchanged.
QString fill(const char *tpl, const QStringList &values = {})
{
    return fillTemplate(QString::fromLatin1(tpl), values);
}

QString n(int value)
{
    return templateInt(value);
}

} // namespace

QString fillTemplate(const QString &tpl, const QStringList &values)
{
    const QList<Placeholder> found = findPlaceholders(tpl);
    // The distinct numbers in rising order; the index of a number in this list is the index of its
    // value. "%3-%1-%3" gives {1, 3}, so %1 takes values[0] and both %3 take values[1].
    QList<int> numbers;
    for (const Placeholder &p : found) {
        if (!numbers.contains(p.number))
            numbers.append(p.number);
    }
    std::sort(numbers.begin(), numbers.end());

    QString out;
    int from = 0;
    for (const Placeholder &p : found) {
        // The result grows in a separate string while positions refer to the untouched template,
        // so the length of an inserted value cannot shift later placeholders.
        out += tpl.mid(from, p.pos - from);
        const int slot = numbers.indexOf(p.number);
        out += slot < values.size() ? values.at(slot) : tpl.mid(p.pos, p.length);
        from = p.pos + p.length;
    }
    // The text behind the last placeholder, or the whole template when there was none.
    out += tpl.mid(from);
    return out;
}

QString templateInt(int value)
{
    return QString::number(value);
}

QString templateDouble(double value)
{
    // Large values switch to exponent form: 0.5 gives "0.5", but 1000000 gives "1e+06".
    return QString::asprintf("%g", value);
}

QString x265QuotedValue(const QString &value)
{
    // Inside '...' every character is literal up to the next "'"; a quote
    // itself is closed, written escaped and reopened.
    QString quoted = value;
    // Runs before the outer quotes are added, or those would be escaped as well. The value it's
    // ends up as 'it'\''s'.
    quoted.replace(QLatin1String("'"), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString x265StatsParam(int passNumber, const QString &folder)
{
    // The file name is joined before quoting, so the quotes enclose the whole path and a ':' in
    // it, as after a drive letter, does not end the parameter. Both passes need the same folder,
    // since the second reads what the first wrote.
    const QString statsFile = platform::joinPath(folder, QStringLiteral("\\x265.log"));
    return fill("pass=%1:stats=%2", {n(passNumber), x265QuotedValue(statsFile)});
}

// ---- templates ----

QString overwriteOpt() { return fill("-y"); }
QString inputOpt() { return fill("-i"); }
QString noAutoRotateOpt() { return fill("-noautorotate"); }
// Here and in the templates below, the space between option and value is where addSplitArgs cuts.
// A value that itself holds a space would become several arguments.
QString videoCodecOpt(const QString &codec) { return fill("-c:v %1", {codec}); }
QString videoBitrateOpt(int kbps) { return fill("-b:v %1k", {n(kbps)}); }
QString crfOpt(int crf) { return fill("-crf %1", {n(crf)}); }
QString cqOpt(int quantizer) { return fill("-cq %1", {n(quantizer)}); }
QString qpOpt(int quantizer) { return fill("-qp %1", {n(quantizer)}); }
QString qOpt(int quantizer) { return fill("-q %1", {n(quantizer)}); }
QString videoQualityOpt(int quality) { return fill("-q:v %1", {n(quality)}); }
QString passOpt(int pass) { return fill("-pass %1", {n(pass)}); }
QString passLogFileOpt() { return fill("-passlogfile"); }
QString nullOutputOpt() { return fill("-f NULL nul"); }
QString tuneOpt(const QString &tune) { return fill("-tune %1", {tune}); }
QString presetOpt(const QString &preset) { return fill("-preset %1", {preset}); }
QString profileOpt(const QString &profile) { return fill("-profile:v %1", {profile}); }
QString levelOpt(const QString &level) { return fill("-level:v %1", {level}); }
QString coderOpt(int coder) { return fill("-coder %1", {n(coder)}); }
QString refFramesOpt(int refs) { return fill("-refs %1", {n(refs)}); }
QString bFramesOpt(int bframes) { return fill("-bf %1", {n(bframes)}); }
QString pixelFormatOpt(const QString &pixFmt) { return fill("-pix_fmt %1", {pixFmt}); }
QString rowMtOpt() { return fill("-row-mt 1"); }
QString qualityOpt(const QString &speed) { return fill("-quality %1", {speed}); }
QString hvc1TagOpt() { return fill("-tag:v hvc1"); }
QString videoBitstreamFilterOpt(const QString &filter) { return fill("-bsf:v %1", {filter}); }
QString frameRateOpt(const QString &rate) { return fill("-r %1", {rate}); }

QString proResColorMetaOpt(const QString &matrix, const QString &transfer,
                           const QString &primaries)
{
    // The only space is behind "-bsf:v", so splitting gives two arguments and the filter with its
    // three settings stays whole as long as no value holds a space.
    return fill("-bsf:v prores_metadata=colorspace=%1:color_trc=%2:color_primaries=%3",
                {matrix, transfer, primaries});
}

QString x265ParamsOpt() { return fill("-x265-params"); }
QString videoFilterOpt() { return fill("-filter:v"); }
QString noChaptersOpt() { return fill("-map_chapters -1"); }
QString globalMetaOpt() { return fill("-metadata:g"); }
QString encodingToolMetaOpt(const QString &tool) { return fill("encoding_tool=%1", {tool}); }
QString y4mOutputOpt() { return fill("-c y4m"); }
QString paramSeparator() { return fill(":"); }
QString noSlowFirstPassParam() { return fill("no-slow-firstpass=1"); }
QString noHighTierParam(int value) { return fill("no-high-tier=%1", {n(value)}); }
QString firstPassStatsParams(const QString &folder) { return x265StatsParam(1, folder); }
// Two parameters in one piece, with their own ':' between them; as with the other x265 pieces,
// none is added before or after.
QString hdrOptParams() { return fill("hdr-opt=1:repeat-headers=1"); }
// Goes in without quotes, unlike the paths, so the text must not hold a ':' that would end the
// parameter.
QString masterDisplayParam(const QString &display) { return fill("master-display=%1", {display}); }
// The comma belongs to the value of a single parameter: 1000 and 400 give "max-cll=1000,400".
QString maxCllParam(int maxCll, int maxFall) { return fill("max-cll=%1,%2", {n(maxCll), n(maxFall)}); }
QString dhdr10InfoParam(const QString &path) { return fill("dhdr10-info=%1", {x265QuotedValue(path)}); }

QString colorParams(const QString &matrix, const QString &transfer, const QString &primaries,
                    const QString &range)
{
    return fill("colormatrix=%1:transfer=%2:colorprim=%3:range=%4",
                {matrix, transfer, primaries, range});
}

QString dolbyVisionRpuParam(const QString &path)
{
    return fill("dolby-vision-rpu=%1", {x265QuotedValue(path)});
}

QString dolbyVisionProfileParam(const QString &profile)
{
    return fill("dolby-vision-profile=%1", {profile});
}

QString vbvParams(int bufsize, int maxrate)
{
    return fill("vbv-bufsize=%1:vbv-maxrate=%2", {n(bufsize), n(maxrate)});
}

QString filterSeparator() { return fill(","); }
QString deinterlaceFilter() { return fill("yadif"); }
QString scaleFilter(int width, int height) { return fill("scale=%1x%2", {n(width), n(height)}); }
QString scaleFlagsFilter(const QString &scaler) { return fill(":flags=%1", {scaler}); }

QString cropFilter(int width, int height, int x, int y)
{
    return fill("crop=%1:%2:%3:%4", {n(width), n(height), n(x), n(y)});
}

QString transposeFilter(int value) { return fill("transpose=%1", {n(value)}); }
// The direction is a prefix of the filter name: "h" gives "hflip", "v" gives "vflip".
QString flipFilter(const QString &direction) { return fill("%1flip", {direction}); }

QString unsharpFilter(const QString &size, const QString &amount)
{
    // The size is inserted as it stands and may carry its own ':': "5:5" and "1.0" give
    // "unsharp=5:5:1.0".
    return fill("unsharp=%1:%2", {size, amount});
}

// Without a track number ffmpeg applies the codec to all audio output streams; the next template
// narrows it to one.
QString audioCodecOpt(const QString &codec) { return fill("-c:a %1", {codec}); }

QString audioTrackCodecOpt(int track, const QString &codec)
{
    return fill("-c:a:%1 %2", {n(track), codec});
}

QString audioBitrateOpt(int track, int kbps) { return fill("-b:a:%1 %2k", {n(track), n(kbps)}); }
QString audioQualityOpt(int track, int quality) { return fill("-q:a:%1 %2", {n(track), n(quality)}); }

QString audioChannelsOpt(int track, const QString &channels)
{
    // Per audio stream: a bare "-ac:<n>" would count every output stream.
    return fill("-ac:a:%1 %2", {n(track), channels});
}

// Only the option name; the key=value text, such as a title or language, has to follow as the next
// argument.
QString audioTrackMetaOpt(int track) { return fill("-metadata:s:a:%1", {n(track)}); }
QString audioTrackFilterOpt(int track) { return fill("-filter:a:%1", {n(track)}); }
QString subtitleCodecOpt(const QString &codec) { return fill("-c:s %1", {codec}); }

QString subtitleTrackCodecOpt(int track, const QString &codec)
{
    return fill("-c:s:%1 %2", {n(track), codec});
}

QString subtitleTrackMetaOpt(int track) { return fill("-metadata:s:s:%1", {n(track)}); }
// The lone %2 takes the first value, because values go by rank and not by the number itself:
// "Main" gives "title=Main".
QString titleMetaOpt(const QString &title) { return fill("title=%2", {title}); }
QString handlerNameMetaOpt(const QString &name) { return fill("handler_name=%1", {name}); }
QString languageMetaOpt(const QString &language) { return fill("language=%2", {language}); }

QString mapInputStreamOpt(int input, const QString &type, int stream)
{
    // Input 0, type "a" and stream 1 give "-map 0:a:1", the second audio stream of the first
    // input, since ffmpeg counts from 0.
    return fill("-map %1:%2:%3", {n(input), type, n(stream)});
}

// The trailing '?' lets ffmpeg carry on when the input has no such stream, instead of failing.
QString mapOptionalOpt(int input, const QString &type) { return fill("-map %1:%2?", {n(input), type}); }
// No input number is added here; the type text is used just as the caller gives it.
QString mapTypeIndexOpt(const QString &type, int index) { return fill("-map %1:%2", {type, n(index)}); }
QString mapAllOfTypeOpt(const QString &type) { return fill("-map %1", {type}); }

// ---- pieces ----

void addOverwrite() { addArg(overwriteOpt()); }

// The path is not split, so a folder or file name with spaces stays one argument.
void addInput(const QString &path)
{
    addArg(inputOpt());
    addArg(path);
}

void addNoAutoRotate() { addArg(noAutoRotateOpt()); }
void addVideoCodec(const QString &codec) { addSplitArgs(videoCodecOpt(codec)); }
void addVideoBitrate(int kbps) { addSplitArgs(videoBitrateOpt(kbps)); }
void addCrf(int crf) { addSplitArgs(crfOpt(crf)); }
void addCq(int quantizer) { addSplitArgs(cqOpt(quantizer)); }
void addQp(int quantizer) { addSplitArgs(qpOpt(quantizer)); }
void addQ(int quantizer) { addSplitArgs(qOpt(quantizer)); }
void addVideoQuality(int quality) { addSplitArgs(videoQualityOpt(quality)); }
void addPass(int pass) { addSplitArgs(passOpt(pass)); }

void addPassLogFile(const QString &prefix)
{
    addArg(passLogFileOpt());
    addArg(prefix);
}

void addNullOutput() { addSplitArgs(nullOutputOpt()); }
void addTune(const QString &tune) { addSplitArgs(tuneOpt(tune)); }
void addPreset(const QString &preset) { addSplitArgs(presetOpt(preset)); }
void addProfile(const QString &profile) { addSplitArgs(profileOpt(profile)); }
void addLevel(const QString &level) { addSplitArgs(levelOpt(level)); }
void addCoder(int coder) { addSplitArgs(coderOpt(coder)); }
void addRefFrames(int refs) { addSplitArgs(refFramesOpt(refs)); }
void addBFrames(int bframes) { addSplitArgs(bFramesOpt(bframes)); }
void addPixelFormat(const QString &pixFmt) { addSplitArgs(pixelFormatOpt(pixFmt)); }
void addRowMt() { addSplitArgs(rowMtOpt()); }
void addQuality(const QString &speed) { addSplitArgs(qualityOpt(speed)); }
void addHvc1Tag() { addSplitArgs(hvc1TagOpt()); }
void addVideoBitstreamFilter(const QString &filter) { addSplitArgs(videoBitstreamFilterOpt(filter)); }
void addFrameRate(const QString &rate) { addSplitArgs(frameRateOpt(rate)); }

void addProResColorMeta(const QString &matrix, const QString &transfer, const QString &primaries)
{
    addSplitArgs(proResColorMetaOpt(matrix, transfer, primaries));
}

// Adds the name alone. addX265ParamString has to come next, or ffmpeg takes whatever argument
// follows as the parameter text.
void addX265ParamsOpt() { addArg(x265ParamsOpt()); }
// Likewise needs addFilterChain directly after it.
void addVideoFilterOpt() { addArg(videoFilterOpt()); }
void addNoChapters() { addSplitArgs(noChaptersOpt()); }
void addGlobalMetaOpt() { addArg(globalMetaOpt()); }
// Appended whole because the tool text can hold a space, as the one from encodingToolName does.
void addEncodingToolMeta(const QString &tool) { addArg(encodingToolMetaOpt(tool)); }
void addY4mOutput() { addSplitArgs(y4mOutputOpt()); }
// Needed between any two x265 pieces: addHdrOpt, addParamSeparator, addMaxCll(1000, 400) leave
// "hdr-opt=1:repeat-headers=1:max-cll=1000,400".
void addParamSeparator() { addToX265Params(paramSeparator()); }
void addNoSlowFirstPass() { addToX265Params(noSlowFirstPassParam()); }
void addNoHighTier(int value) { addToX265Params(noHighTierParam(value)); }
void addFirstPassStats(const QString &folder) { addToX265Params(firstPassStatsParams(folder)); }
void addHdrOpt() { addToX265Params(hdrOptParams()); }
void addMasterDisplay(const QString &display) { addToX265Params(masterDisplayParam(display)); }
void addMaxCll(int maxCll, int maxFall) { addToX265Params(maxCllParam(maxCll, maxFall)); }
void addDhdr10Info(const QString &path) { addToX265Params(dhdr10InfoParam(path)); }

void addColorParams(const QString &matrix, const QString &transfer, const QString &primaries,
                    const QString &range)
{
    addToX265Params(colorParams(matrix, transfer, primaries, range));
}

void addDolbyVisionRpu(const QString &path) { addToX265Params(dolbyVisionRpuParam(path)); }
void addDolbyVisionProfile(const QString &profile) { addToX265Params(dolbyVisionProfileParam(profile)); }
// Both limits follow from the bitrate: 8000 gives "vbv-bufsize=16000:vbv-maxrate=10000". The
// doubled value has to fit an int.
void addVbvParams(int kbps) { addToX265Params(vbvParams(2 * kbps, kbps + 2000)); }
// Goes between two filters, not before the first or after the last.
void addFilterSeparator() { addToFilterChain(filterSeparator()); }
void addDeinterlace() { addToFilterChain(deinterlaceFilter()); }
void addScale(int width, int height) { addToFilterChain(scaleFilter(width, height)); }
// Continues the scale filter, so it must directly follow addScale with no separator:
// "scale=1280x720" becomes "scale=1280x720:flags=lanczos".
void addScaleFlags(const QString &scaler) { addToFilterChain(scaleFlagsFilter(scaler)); }
void addCrop(int width, int height, int x, int y) { addToFilterChain(cropFilter(width, height, x, y)); }
void addTranspose(int value) { addToFilterChain(transposeFilter(value)); }
void addFlip(const QString &direction) { addToFilterChain(flipFilter(direction)); }
void addUnsharp(const QString &size, const QString &amount) { addToFilterChain(unsharpFilter(size, amount)); }
void addAudioCodec(const QString &codec) { addSplitArgs(audioCodecOpt(codec)); }
// The per-track pieces take the track last, while their templates take it first; both are often
// ints, so a swap compiles silently. addAudioBitrate(640, 1) gives "-b:a:1" and "640k".
void addAudioTrackCodec(const QString &codec, int track) { addSplitArgs(audioTrackCodecOpt(track, codec)); }
void addAudioBitrate(int kbps, int track) { addSplitArgs(audioBitrateOpt(track, kbps)); }
void addAudioQuality(int quality, int track) { addSplitArgs(audioQualityOpt(track, quality)); }
void addAudioChannels(const QString &channels, int track) { addSplitArgs(audioChannelsOpt(track, channels)); }
void addAudioTrackMetaOpt(int track) { addArg(audioTrackMetaOpt(track)); }

void addAudioTrackFilter(const QString &filter, int track)
{
    // Option name and filter go in separately, so spaces inside the filter text do not split it.
    addArg(audioTrackFilterOpt(track));
    addArg(filter);
}
void addSubtitleCodec(const QString &codec) { addSplitArgs(subtitleCodecOpt(codec)); }
void addSubtitleTrackCodec(const QString &codec, int track) { addSplitArgs(subtitleTrackCodecOpt(track, codec)); }
void addSubtitleTrackMetaOpt(int track) { addArg(subtitleTrackMetaOpt(track)); }
// One argument, so a title of several words stays together; it belongs right behind a metadata
// option name.
void addTitleMeta(const QString &title) { addArg(titleMetaOpt(title)); }
void addHandlerNameMeta(const QString &name) { addArg(handlerNameMetaOpt(name)); }
void addLanguageMeta(const QString &language) { addArg(languageMetaOpt(language)); }

void addMapInputStream(const QString &type, int input, int stream)
{
    addSplitArgs(mapInputStreamOpt(input, type, stream));
}

void addMapOptional(const QString &type, int input) { addSplitArgs(mapOptionalOpt(input, type)); }
void addMapTypeIndex(const QString &type, int index) { addSplitArgs(mapTypeIndexOpt(type, index)); }
void addMapAllOfType(const QString &type) { addSplitArgs(mapAllOfTypeOpt(type)); }

QString encodingToolName()
{
    // The version macro must expand to a string literal, since QStringLiteral builds its string at
    // compile time.
    return fill("Morvantix v%1", {QStringLiteral(MORVANTIX_VERSION)});
}
