/*
 * Builds JobOptions values in memory, turns them into text and runs ffmpeg, ffprobe and vspipe,
 * all without a window. formDefaults gives the starting value; a TrackQueues object then writes
 * tracks into it by reference, and describe flattens the result into lines whose order is fixed by
 * the code, so two values can be compared line by line. The runners return a Run, whose ok stays
 * false unless every process they start ends normally with exit code 0. writeJobScript has to put
 * a script on disk before vspipe can read it.
 */
#pragma once
// Fixture for the command-line builder and script tests: job options as a
// freshly started window reads them from its form, queued tracks recorded as
// the track queue records them, every field of an options value as text for
// comparisons, and runners for the real ffmpeg and the vspipe stand-in.
#include "testenv.h"

#include "engine/joboptions.h"
#include "engine/vpyscript.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

namespace builderoptions {

// ---- the form's own values ----

// What the AVC and HEVC pages show before the user changes anything.
inline void x26xDefaults(X26xOptions &o, const char *tune)
{
    o.hardwareEntry = QStringLiteral("QuickSync"); // no NVENC or AMF driver here
    o.crf = 22;
    o.bitrate = 2000;
    o.quantizer = 22;
    o.tune = QString::fromLatin1(tune);
    o.presetOn = true;
    o.preset = QStringLiteral("Slow");
    o.profile = QStringLiteral("Main");
    o.level = QStringLiteral("Unlimited");
    o.depthName = QStringLiteral("8-bit");
    o.refs = 2;
    o.bframes = 4;
}

// AVC and HEVC start from one shared set of values and the other encoders are filled member by
// member. A member not named here keeps what VideoOptions gives it on construction.
inline VideoOptions videoDefaults()
{
    VideoOptions v;
    v.encoderName = QStringLiteral("AVC");
    x26xDefaults(v.avc, "Film");
    // Has to follow the call above, which sets Main for either encoder; in the other order AVC
    // would end up with Main as well.
    v.avc.profile = QStringLiteral("Baseline");
    x26xDefaults(v.hevc, "Animation");
    HdrOptions &h = v.hdr;
    h.masterDisplay = QStringLiteral("G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)L(10000000,1)");
    h.maxCll = 1000;
    h.maxFall = 1;
    h.matrix = h.transfer = h.primaries = QStringLiteral("Unknown");
    h.range = QStringLiteral("Limited");
    h.dolbyVisionProfile = QStringLiteral("5");
    v.proRes.matrix = v.proRes.transfer = v.proRes.primaries = QStringLiteral("Auto");
    v.theora.bitrate = 1500;
    v.theora.quality = 6;
    v.vp9.speed = QStringLiteral("Good");
    v.vp9.crf = 22;
    v.vp9.bitrate = 2000;
    v.vp9.depth = 2; // the 8-bit and 4:2:0 items of the "Low" profile
    v.vp9.sampling = 2;
    v.av1.crf = 22;
    v.av1.bitrate = 2000;
    return v;
}

// No stage's on switch is assigned here: these are the values a stage would use, and a test that
// needs one running sets its switch itself.
inline AiOptions aiDefaults()
{
    AiOptions ai;
    InterpolationOptions &i = ai.interpolation;
    i.threadsIndex = 1;
    i.outputRate = 60;
    i.sceneThreshold = 0.12;
    i.rifeCudaModel = QStringLiteral("v4.0");
    i.svpGpu = true;
    UpscalingOptions &u = ai.upscaling;
    u.threadsIndex = 1;
    u.noiseIndex = 2;
    u.width = 1920;
    u.height = 1080;
    u.widthDerived = true; // "Auto adjust" on, the width follows
    u.gpu2 = 1;
    ColourOptions &c = ai.colours;
    c.inMatrix = c.inTransfer = c.inPrimaries = QStringLiteral("BT709");
    c.outMatrix = c.outTransfer = c.outPrimaries = QStringLiteral("BT709");
    return ai;
}

// The options of a freshly started window with no source and no track.
inline JobOptions formDefaults()
{
    JobOptions o;
    o.video = videoDefaults();
    FilterOptions &f = o.filters;
    f.cropWidth = f.width = 1920;
    f.cropHeight = f.height = 1080;
    f.scaler = QStringLiteral("Bilinear");
    f.noAutoRotate = true;
    f.widthDerived = true; // "Auto adjust" on, the width follows
    o.ai = aiDefaults();
    o.tracks.audioEncoder = QStringLiteral("AAC");
    o.paths.container = QStringLiteral(".mp4"); // the first of the AVC container list
    return o;
}

// ---- every field as text ----

inline QString text(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
inline QString text(int v) { return QString::number(v); }
// 17 significant digits are enough to tell any two doubles apart, so a tiny difference still shows
// up as different text; 0.1 reads 0.10000000000000001.
inline QString text(double v) { return QString::number(v, 'g', 17); }
// The quotes keep an empty string visible and tell the text "5" from the number 5.
inline QString text(const QString &v) { return '"' + v + '"'; }
inline QString text(const QStringList &v) { return '[' + v.join(QStringLiteral(", ")) + ']'; }

// Collects the lines through its call operator. That operator returns nothing, so the commas that
// chain calls below are the built-in ones, which run left to right: lines come out in the order
// they are written.
struct Lines
{
    QStringList lines;
    template<typename T>
    void operator()(const QString &name, const T &value)
    {
        // The field's own type picks the text overload. A bare character pointer would pick the
        // bool one and read true, so literals have to be wrapped in a QString first.
        lines << name + QStringLiteral(" = ") + text(value);
    }
};

// Serves both encoders; the prefix p keeps their lines apart. With the form's defaults, "avc" and
// crf give the line avc.crf = 22.
inline void describe(Lines &l, const QString &p, const X26xOptions &o)
{
    auto n = [&p](const char *f) { return p + QLatin1Char('.') + QLatin1String(f); };
    l(n("hardware"), o.hardware), l(n("hardwareEntry"), o.hardwareEntry), l(n("hardwareMode"), o.hardwareMode);
    l(n("mode"), o.mode), l(n("crf"), o.crf), l(n("bitrate"), o.bitrate), l(n("quantizer"), o.quantizer);
    l(n("tuneOn"), o.tuneOn), l(n("tune"), o.tune), l(n("presetOn"), o.presetOn), l(n("preset"), o.preset);
    l(n("profileOn"), o.profileOn), l(n("profileIndex"), o.profileIndex), l(n("profile"), o.profile);
    l(n("level"), o.level), l(n("depth"), o.depth), l(n("depthName"), o.depthName);
    l(n("sampling"), o.sampling), l(n("refsOn"), o.refsOn), l(n("refs"), o.refs);
    l(n("bframesOn"), o.bframesOn), l(n("bframes"), o.bframes);
}

// Members that only AVC or only HEVC has are listed here, next to the shared part. A member added
// to VideoOptions needs its own line, or a comparison won't notice when it differs.
inline void describeVideo(Lines &l, const VideoOptions &v)
{
    l("encoder", v.encoder), l("encoderName", v.encoderName);
    describe(l, QStringLiteral("avc"), v.avc);
    l("avc.entropy", v.avc.entropy);
    describe(l, QStringLiteral("hevc"), v.hevc);
    l("hevc.fastFirstPass", v.hevc.fastFirstPass), l("hevc.tier", v.hevc.tier);
    const HdrOptions &h = v.hdr;
    l("hdr.metadataOn", h.metadataOn), l("hdr.masterDisplay", h.masterDisplay), l("hdr.maxCll", h.maxCll);
    l("hdr.maxFall", h.maxFall), l("hdr.dynamicMetadataFile", h.dynamicMetadataFile);
    l("hdr.coloursOn", h.coloursOn), l("hdr.matrix", h.matrix), l("hdr.transfer", h.transfer);
    l("hdr.primaries", h.primaries), l("hdr.range", h.range), l("hdr.dolbyVisionOn", h.dolbyVisionOn);
    l("hdr.rpuFile", h.rpuFile), l("hdr.dolbyVisionProfile", h.dolbyVisionProfile);
    l("proRes.profile", v.proRes.profile), l("proRes.coloursOn", v.proRes.coloursOn);
    l("proRes.matrix", v.proRes.matrix), l("proRes.transfer", v.proRes.transfer);
    l("proRes.primaries", v.proRes.primaries);
    l("theora.mode", v.theora.mode), l("theora.bitrate", v.theora.bitrate), l("theora.quality", v.theora.quality);
    l("vp9.speed", v.vp9.speed), l("vp9.mode", v.vp9.mode), l("vp9.crf", v.vp9.crf), l("vp9.bitrate", v.vp9.bitrate);
    l("vp9.profile", v.vp9.profile), l("vp9.depth", v.vp9.depth), l("vp9.sampling", v.vp9.sampling);
    l("av1.mode", v.av1.mode), l("av1.crf", v.av1.crf), l("av1.bitrate", v.av1.bitrate), l("av1.depth", v.av1.depth);
}

// These names carry no prefix, so a plain width line is the resize filter's, while the upscaler's
// reads upscaling.width.
inline void describeFilters(Lines &l, const FilterOptions &f)
{
    l("deinterlace", f.deinterlace), l("cropOn", f.cropOn), l("cropWidth", f.cropWidth);
    l("cropHeight", f.cropHeight), l("cropLeft", f.cropLeft), l("cropTop", f.cropTop);
    l("resizeOn", f.resizeOn), l("width", f.width), l("height", f.height), l("scalerOn", f.scalerOn);
    l("scaler", f.scaler), l("rotateOn", f.rotateOn), l("angle", f.angle), l("noAutoRotate", f.noAutoRotate);
    l("flipOn", f.flipOn), l("flip", f.flip), l("sharpenOn", f.sharpenOn), l("sharpenSize", f.sharpenSize);
    l("sharpenAmount", f.sharpenAmount), l("widthDerived", f.widthDerived);
    l("heightDerived", f.heightDerived);
}

inline void describeAi(Lines &l, const AiOptions &ai)
{
    const InterpolationOptions &i = ai.interpolation;
    l("interpolation.on", i.on), l("interpolation.tool", i.tool), l("interpolation.backend", i.backend);
    l("interpolation.gpu", i.gpu), l("interpolation.gpuName", i.gpuName);
    l("interpolation.threadsIndex", i.threadsIndex);
    l("interpolation.outputRate", i.outputRate), l("interpolation.sceneChange", i.sceneChange);
    l("interpolation.sceneThreshold", i.sceneThreshold), l("interpolation.aiModel", i.aiModel);
    l("interpolation.rifeCudaModel", i.rifeCudaModel), l("interpolation.rifeVulkanModel", i.rifeVulkanModel);
    l("interpolation.ownSvpParams", i.ownSvpParams), l("interpolation.svpSuper", i.svpSuper);
    l("interpolation.svpAnalyse", i.svpAnalyse), l("interpolation.svpSmooth", i.svpSmooth);
    l("interpolation.svpGpu", i.svpGpu), l("interpolation.svpShader", i.svpShader);
    l("interpolation.svpMask", i.svpMask), l("interpolation.svpSceneMode", i.svpSceneMode);
    const UpscalingOptions &u = ai.upscaling;
    l("upscaling.on", u.on), l("upscaling.tool", u.tool), l("upscaling.model", u.model), l("upscaling.gpu", u.gpu);
    l("upscaling.gpuName", u.gpuName);
    l("upscaling.threadsIndex", u.threadsIndex), l("upscaling.noiseIndex", u.noiseIndex);
    l("upscaling.precisionIndex", u.precisionIndex), l("upscaling.tta", u.tta), l("upscaling.width", u.width);
    l("upscaling.height", u.height), l("upscaling.dualGpu", u.dualGpu), l("upscaling.gpu1", u.gpu1);
    l("upscaling.gpu2", u.gpu2), l("upscaling.widthDerived", u.widthDerived);
    l("upscaling.heightDerived", u.heightDerived);
    l("antiAliasing", ai.antiAliasing);
    const ColourOptions &c = ai.colours;
    l("colours.on", c.on), l("colours.inMatrix", c.inMatrix), l("colours.inTransfer", c.inTransfer);
    l("colours.inPrimaries", c.inPrimaries), l("colours.outMatrix", c.outMatrix);
    l("colours.outTransfer", c.outTransfer), l("colours.outPrimaries", c.outPrimaries);
}

// The brackets keep the grouping by source visible: {{0, 2}, {1}} becomes (0 2) (1), while the
// same numbers in three sources become (0) (2) (1). No sources give an empty text.
inline QString streamsText(const QList<QList<int>> &sources)
{
    QStringList parts;
    for (const QList<int> &streams : sources) {
        QStringList numbers;
        for (int s : streams)
            numbers << QString::number(s);
        parts << '(' + numbers.join(' ') + ')';
    }
    return parts.join(' ');
}

inline void describeTracks(Lines &l, const TrackOptions &t)
{
    l("audioOn", t.audioOn), l("audioMode", t.audioMode), l("audioEncoder", t.audioEncoder);
    l("subtitlesOn", t.subtitlesOn);
    l("subtitleMode", t.subtitleMode), l("keepChapters", t.keepChapters);
    // One line per track, all under the same name, so row order shows only in line order. The
    // values stand in the order written here, without names: a copied track on input 1 with no
    // title or language begins [1, false, , false, , false, copy.
    for (const AudioTrackRow &r : t.audioRows)
        l("audio row", QStringList{r.input, text(r.hasTitle), r.title, text(r.hasLanguage), r.language,
                                   text(r.encode), r.codec, r.shownCodec, text(r.bitrate), text(r.quality),
                                   r.downmix});
    for (const SubtitleTrackRow &r : t.subtitleRows)
        l("subtitle row", QStringList{r.input, text(r.hasTitle), r.title, text(r.hasLanguage), r.language,
                                      text(r.encode), r.codec, r.shownCodec});
    l("extraInputs", t.extraInputs);
    l("audioSources", streamsText(t.audioSources));
    l("subtitleSources", streamsText(t.subtitleSources));
}

// One line per field, "name = value".
inline QStringList describe(const JobOptions &o)
{
    // Each track row adds a line, so the position of the lines after the rows depends on how many
    // tracks are queued.
    Lines l;
    describeVideo(l, o.video);
    describeFilters(l, o.filters);
    describeAi(l, o.ai);
    describeTracks(l, o.tracks);
    l("paths.input", o.paths.input), l("paths.output", o.paths.output), l("paths.batch", o.paths.batch);
    l("paths.batchFiles", o.paths.batchFiles), l("paths.container", o.paths.container);
    return l.lines;
}

// ---- queued tracks ----

struct AudioTrack
{
    QString title;    // empty: no title
    QString language; // empty: no language
    QString codec;    // empty: copied
    int bitrate = 0;
    int quality = 0;
    // A channel count as text, as the window's audio queue stores it: Stereo is 2, Mono is 1, 5.1
    // is 6, and 0 stands for no downmix.
    QString downmix = QStringLiteral("0");
};

struct SubtitleTrack
{
    QString title;
    QString language;
    QString codec; // empty: copied
};

// The track queues of one job being set up: each added track becomes a row;
// a file's first use by its kind starts a source and appends the file to
// extraInputs, whose place names the input number.
class TrackQueues
{
public:
    // Keeps a reference, so the options must outlive this object, and a copy taken of them earlier
    // does not see later tracks. Begin with options that have no sources yet: the file lists here
    // start empty and must match the source lists entry for entry.
    explicit TrackQueues(JobOptions &o)
        : m_o(o)
    { }

    void addAudio(const QString &file, int stream, const AudioTrack &t)
    {
        AudioTrackRow r;
        // record runs first, as an argument: it enters the file and stream into the source lists
        // and hands back the input number that fill stores in the row.
        fill(r, record(m_audioFiles, m_o.tracks.audioSources, file, stream), t);
        r.bitrate = t.bitrate;
        r.quality = t.quality;
        // Only the downmix is forced for a copied track. Bit rate and quality are taken as given,
        // and their default of 0 is what the window's queue stores for a copy.
        r.downmix = t.codec.isEmpty() ? QStringLiteral("0") : t.downmix;
        m_o.tracks.audioRows.append(r);
    }

    void addSubtitle(const QString &file, int stream, const SubtitleTrack &t)
    {
        SubtitleTrackRow r;
        fill(r, record(m_subtitleFiles, m_o.tracks.subtitleSources, file, stream), t);
        m_o.tracks.subtitleRows.append(r);
    }

    // What job assembly does to the input numbers of a "Muxing" job whose
    // inputs are the extra files alone (numbered from 0).
    void shiftInputsForMuxing()
    {
        // Turns numbers counted from 1 into numbers counted from 0, so "1" becomes "0". Call it
        // once, after the last track is added: a second call would subtract again, and a later add
        // would count from 1.
        for (AudioTrackRow &r : m_o.tracks.audioRows)
            r.input = QString::number(r.input.toInt() - 1);
        for (SubtitleTrackRow &r : m_o.tracks.subtitleRows)
            r.input = QString::number(r.input.toInt() - 1);
    }

private:
    // A template because AudioTrack and SubtitleTrack share no base; either one must have title,
    // language and codec. Empty text is what switches a flag off, so a track with an empty title
    // that is still marked as titled cannot be made this way.
    template<typename Track>
    static void fill(TrackRow &r, const QString &input, const Track &t)
    {
        r.input = input;
        r.hasTitle = !t.title.isEmpty();
        r.title = t.title;
        r.hasLanguage = !t.language.isEmpty();
        r.language = t.language;
        r.encode = !t.codec.isEmpty();
        r.codec = t.codec.isEmpty() ? QStringLiteral("copy") : t.codec;
    }

    // Each kind has its own file list, so a file used for both audio and subtitles enters
    // extraInputs twice. Audio from a.mkv, a subtitle from a.mkv and one from b.srt give the
    // inputs a.mkv, a.mkv, b.srt and the numbers 1, 1 and 3.
    QString record(QStringList &files, QList<QList<int>> &sources, const QString &file, int stream)
    {
        const int at = int(files.indexOf(file));
        if (at >= 0) {
            // The index found in files is valid for sources too, since the branch below is the
            // only place where either grows and it extends both.
            sources[at].append(stream);
        } else {
            sources.append(QList<int>{stream});
            files.append(file);
            m_o.tracks.extraInputs.append(file);
        }
        // The lookup finds the first place of the file, so both kinds get the same number for it.
        // Adding 1 leaves number 0 free, as ffmpeg counts its inputs from 0.
        return QString::number(m_o.tracks.extraInputs.indexOf(file) + 1);
    }

    JobOptions &m_o;
    // Entry i is the file whose streams are in entry i of audioSources; m_subtitleFiles pairs with
    // subtitleSources in the same way.
    QStringList m_audioFiles;
    QStringList m_subtitleFiles;
};

// ---- running the tools ----

struct Run
{
    // Starts as false so that the early returns of the runners, taken when a program does not
    // start, already report a failure, with an empty log.
    bool ok = false;
    QString log;
};

// The program must have been built at this place; otherwise it does not start and runPiped returns
// a Run that is not ok.
inline QString vspipePath()
{
    return testenv::buildDir() + QStringLiteral("/tools/vspipe/vspipe");
}

// ffmpeg with the list exactly as a job hands it over; ok means exit code 0.
inline Run runFfmpegList(const QStringList &list)
{
    QProcess ff;
    // Found through the search path and started without a shell, so no quoting or wildcard in the
    // list is interpreted on the way.
    ff.start(QStringLiteral("ffmpeg"), list);
    Run r;
    if (!ff.waitForStarted(10000))
        return r;
    // ffmpeg reads its standard input for keys and answers. With the channel closed it meets the
    // end of input instead of waiting, for instance when it asks whether to overwrite a file.
    ff.closeWriteChannel();
    // The order matters: exit status and code mean something only once the process has finished.
    // After two minutes without an end the result is a failure, the log holds what was written so
    // far, and the QProcess destructor kills ffmpeg.
    r.ok = ff.waitForFinished(120000) && ff.exitStatus() == QProcess::NormalExit && ff.exitCode() == 0;
    r.log = QString::fromLocal8Bit(ff.readAllStandardError());
    return r;
}

// vspipe piped into ffmpeg, as a job's encode runs.
inline Run runPiped(const QStringList &vsArgs, const QStringList &ffArgs)
{
    QProcess vs;
    QProcess ff;
    // Must come before either start, because the pipe between the two is set up when they are
    // launched.
    vs.setStandardOutputProcess(&ff);
    ff.start(QStringLiteral("ffmpeg"), ffArgs);
    vs.start(vspipePath(), vsArgs);
    Run r;
    if (!vs.waitForStarted(10000) || !ff.waitForStarted(10000))
        return r;
    // The two waits are kept apart from the verdict, so ffmpeg is still waited for, and both logs
    // are still read, when vspipe times out. vspipe comes first because ffmpeg sees the end of its
    // input only when vspipe closes the pipe.
    const bool vsDone = vs.waitForFinished(120000);
    const bool ffDone = ff.waitForFinished(120000);
    r.log = QStringLiteral("vspipe: ") + QString::fromLocal8Bit(vs.readAllStandardError())
            + QStringLiteral("\nffmpeg: ") + QString::fromLocal8Bit(ff.readAllStandardError());
    // ffmpeg's exit code alone is not enough: if vspipe breaks off, ffmpeg just sees its input end
    // and may still finish normally with a short file.
    r.ok = vsDone && ffDone && vs.exitStatus() == QProcess::NormalExit && vs.exitCode() == 0
           && ff.exitStatus() == QProcess::NormalExit && ff.exitCode() == 0;
    return r;
}

// The streams of a file as ffprobe reports them.
inline QJsonArray probeStreams(const QString &path)
{
    const QString out = testenv::runFfprobe(
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
         QStringLiteral("stream=index,codec_type,codec_name,width,height,channels,pix_fmt,profile"
                        ":stream_tags=title,language"),
         QStringLiteral("-of"), QStringLiteral("json"), path});
    // Output that is not valid JSON passes through each step as an empty value, so a failed probe
    // gives an empty array and no error; check the size before reading entries.
    return QJsonDocument::fromJson(out.toUtf8()).object().value(QStringLiteral("streams")).toArray();
}

// Writes the job's script where the frame-server list names it. The plug-in
// lines name the application folder; here they are pointed at a folder of
// stand-in plug-in files.
inline bool writeJobScript(const QString &jobId, QString script, const QString &pluginFolder)
{
    // A further plug-in that a script loads needs its file name in this list.
    for (const char *plugin : {"liblsmashsource.dll"}) {
        const QString name = QString::fromLatin1(plugin);
        const QString installed = platform::appPath("\\vs\\plugins\\" + name);
        const QString here = QDir(pluginFolder).filePath(name);
        if (!QFile::exists(here)) {
            QDir().mkpath(pluginFolder);
            QFile f(here);
            if (!f.open(QIODevice::WriteOnly))
                return false;
        }
        // Both paths are compared and inserted as Python literals, since that is how the script
        // spells them; a bare path would miss wherever the literal escapes its backslashes. A
        // script that does not name the plug-in stays as it is.
        script.replace(pythonStringLiteral(installed), pythonStringLiteral(here));
    }
    // The id names both the folder and the file: job 7 gets 7.vpy in the folder job-7 of the data
    // folder.
    const QString path = platform::joinPath(platform::dataFolder(), "\\job-" + jobId + "\\" + jobId + ".vpy");
    // Opening a file for writing does not create its folder, so the folder has to exist first. If
    // it cannot be made, the open below fails and the function returns false.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(script.toUtf8());
    return true;
}

} // namespace builderoptions
