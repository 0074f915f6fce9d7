// The check of finished outputs through the window, the tool worker, the real
// ffmpeg and the vspipe stand-in: sources whose length is not stated are held
// to what they hold, long AVI and ASF outputs are whole, an output of a cut
// clip that does not play as the cut keeps its source, and a check that is
// slow or cannot finish neither stops the window nor deletes a file (run from
// a copy of the application folder whose ffprobe is a wrapper).
#include "probefixture.h"
#include "queuerunfixture.h"

#include "forms/outputcontainer.h"

#include <QGroupBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

using namespace queuerunfixture;

namespace {

const QStringList x264B{"-c:v", "libx264", "-preset", "medium", "-bf", "3", "-pix_fmt", "yuv420p"};

QString tinyVideo(int seconds)
{
    return QStringLiteral("testsrc2=size=64x36:rate=25:duration=%1").arg(seconds);
}

// The seconds of audio that the first audio stream of `path` decodes to.
double decodedAudioSeconds(const QString &path)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-i", path, "-map", "0:a:0", "-f", "s16le", "-ac", "1",
                            "-ar", "8000", "pipe:1"});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return -1;
    return ffmpeg.readAllStandardOutput().size() / 16000.0;
}

// The length ffprobe gives the whole file, which the probe stores as the
// job's duration; an invalid time when it gives none.
QTime statedLength(const QString &path)
{
    bool ok = false;
    const double seconds = testenv::runFfprobe({"-v", "error", "-show_entries", "format=duration",
                                                "-of", "csv=p=0", path})
                               .trimmed()
                               .toDouble(&ok);
    return ok ? QTime(0, 0).addMSecs(int(seconds * 1000)) : QTime();
}

bool writeScript(const QString &path, const QByteArray &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A copy of the application folder (the test program's own folder) under
// `folder`, whose lib/ffprobe.exe runs `wrapper` (a shell script body) and
// then the real ffprobe. Returns the copied test program.
QString copyApplicationFolder(const QString &folder, const QByteArray &wrapper)
{
    const QDir app(QCoreApplication::applicationDirPath());
    QDir().mkpath(folder + "/lib");
    for (const QFileInfo &entry : app.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (entry.fileName() == QLatin1String("lib")
            || entry.absoluteFilePath() == QCoreApplication::applicationFilePath())
            continue;
        QFile::link(entry.absoluteFilePath(), folder + '/' + entry.fileName());
    }
    for (const QFileInfo &entry : QDir(app.filePath("lib")).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (entry.fileName() != QLatin1String("ffprobe.exe"))
            QFile::link(entry.absoluteFilePath(), folder + "/lib/" + entry.fileName());
    }
    const QString real = QStandardPaths::findExecutable("ffprobe");
    if (!writeScript(folder + "/lib/ffprobe.exe",
                     "#!/bin/sh\n" + wrapper + "\nexec \"" + real.toLocal8Bit() + "\" \"$@\"\n"))
        return QString();
    const QString program = folder + '/' + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return QFile::copy(QCoreApplication::applicationFilePath(), program) ? program : QString();
}

// A clip cut away from a key frame with its sound, as cutting tools cut: 6 s
// of H.264 and AAC with a key frame every 4 s, cut at 1.3 s to 2.7 s without
// encoding (the file keeps the frames and the sound before the cut, and its
// edit lists hide them). Made once, copied to `path`.
QString makeCutClip(const QString &path)
{
    static QTemporaryDir cache;
    const QString cut = cache.filePath("cut.mp4");
    if (!QFile::exists(cut)) {
        const QString whole = cache.filePath("whole.mp4");
        if (!testenv::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-f", "lavfi", "-i", "sine",
                                 "-t", "6", "-c:v", "libx264", "-g", "100", "-keyint_min", "100", "-c:a", "aac", whole})
            || !testenv::runFfmpeg({"-ss", "1.3", "-i", whole, "-t", "2.7", "-c", "copy", cut}))
            return QString();
    }
    QFile::remove(path);
    return QFile::copy(cut, path) ? path : QString();
}

// How a file plays, as a player decodes it: where its picture and its sound
// start, and where the last of its frames ends.
struct Playback
{
    double picture = -1;
    double sound = -1;
    double end = -1;

    double length() const { return end - qMin(picture, sound); }
};

Playback playback(const QString &path)
{
    Playback played;
    const QString frames = testenv::runFfprobe({"-v", "error", "-show_entries",
                                                "frame=media_type,best_effort_timestamp_time,pkt_duration_time",
                                                "-of", "csv=p=0", path});
    for (const QString &line : frames.split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(',');
        bool timed = false;
        const double start = fields.value(1).toDouble(&timed);
        if (!timed)
            continue;
        double &first = fields.at(0) == "video" ? played.picture : played.sound;
        first = first < 0 ? start : qMin(first, start);
        played.end = qMax(played.end, start + fields.value(2).toDouble());
    }
    return played;
}

// Whether `output` plays as `source`: its sound starts with its picture, and
// it is as long, within two frames.
bool playsAs(const Playback &output, const Playback &source)
{
    const double twoFrames = 2.0 / 25;
    return output.sound >= output.picture - twoFrames && qAbs(output.length() - source.length()) <= twoFrames;
}

} // namespace

class TestFinishedOutputs : public QObject
{
    Q_OBJECT

    Fixture f;

private slots:
    void init() { f.setUp(); }
    void cleanup()
    {
        qunsetenv("MORVANTIX_VSPIPE_STOP_AFTER_FRAMES");
        qunsetenv("MORVANTIX_VSPIPE_REALTIME");
        f.tearDown();
    }

    // Sources without a stated length: a raw stream, a Matroska file written
    // through a pipe, one that claims 100 hours (more than the stored
    // duration holds). The frame server stops after 30 of the 100 frames
    // and exits 0: the job fails and keeps its source; a whole encode
    // finishes and deletes it.
    void sourceOfUnknownLength_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("cut");
        for (const char *kind : {"raw", "piped", "hundredHours"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, cut short").arg(kind))) << kind << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, whole").arg(kind))) << kind << false;
        }
    }
    void sourceOfUnknownLength()
    {
        QFETCH(QString, kind);
        QFETCH(bool, cut);
        Morvantix &w = *f.window;
        w.ui->AutoDelSourceCB->setChecked(true);
        const QStringList x264{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};
        QString source = f.media + "/src.mkv";
        if (kind == "raw") {
            source = f.media + "/src.h264";
            QVERIFY(!testenv::makeClip(source, {tinyVideo(4)}, x264 + QStringList{"-f", "h264"}).isEmpty());
        } else if (kind == "piped") {
            QProcess piped;
            piped.setStandardOutputFile(source);
            piped.start("ffmpeg", QStringList{"-v", "error", "-f", "lavfi", "-i", tinyVideo(4)} + x264
                                      + QStringList{"-f", "matroska", "pipe:1"});
            QVERIFY(piped.waitForFinished(60000));
        } else {
            // The stored duration of a source of 100 hours is unknown: the
            // Matroska file's Duration element says 100 h, it holds 4 s.
            QVERIFY(!testenv::makeClip(source, {tinyVideo(4)}, x264).isEmpty());
            QFile file(source);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QByteArray data = file.readAll();
            const int at = int(data.indexOf(QByteArray("\x44\x89\x88", 3)));
            QVERIFY(at > 0);
            const double ms = 100.0 * 3600 * 1000;
            quint64 bits = 0;
            memcpy(&bits, &ms, sizeof bits);
            qToBigEndian(bits, data.data() + at + 3);
            file.seek(0);
            file.write(data);
        }
        JobShape shape;
        shape.audio = false;
        shape.width = 64;
        shape.height = 36;
        shape.duration = QTime(); // what the probe stores for each of them
        const QString id = addJob(w, source, f.media + "/out", shape);
        if (cut)
            qputenv("MORVANTIX_VSPIPE_STOP_AFTER_FRAMES", "30");
        QVERIFY(runQueue(w));
        const QStringList lines = startupwindow::logLines(w);
        if (cut) {
            QCOMPARE(statuses(w), QStringList{JobFailed});
            QVERIFY(QFile::exists(source));
            QVERIFY(!lines.contains("Deleting source file for job " + id));
            const QString problem = "output is 1.2 s long, the source 4.0 s";
            QVERIFY2(processLogText(id).contains("Output check failed: " + problem + "."),
                     qPrintable(processLogText(id)));
            QVERIFY(!lines.filter("Error: Job " + id + " failed: its " + problem).isEmpty());
        } else {
            QCOMPARE(statuses(w), QStringList{JobFinished});
            QVERIFY(!QFile::exists(source));
            QVERIFY(lines.contains("Deleting source file for job " + id));
        }
    }

    // AVI and ASF store B-frame packets without presentation times: 30 s
    // outputs, longer than the part of the file the check reads, of an x264
    // encode and of a "Muxing" job, are whole.
    void longOutputsFinish_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("muxing");
        for (const char *extension : {".avi", ".asf", ".mp4", ".mkv"}) {
            QTest::newRow(qPrintable(QStringLiteral("x264 into %1").arg(extension))) << extension << false;
            QTest::newRow(qPrintable(QStringLiteral("Muxing into %1").arg(extension))) << extension << true;
        }
    }
    void longOutputsFinish()
    {
        QFETCH(QString, extension);
        QFETCH(bool, muxing);
        Morvantix &w = *f.window;
        // An MPEG-TS source: its H.264 can be copied into AVI as it is.
        const QString source = f.media + "/src30.ts";
        QVERIFY(!testenv::makeClip(source, {tinyVideo(30)}, x264B).isEmpty());
        JobShape shape;
        shape.kind = muxing ? Kind::Muxing : Kind::OnePass;
        shape.audio = false;
        shape.width = 64;
        shape.height = 36;
        shape.duration = QTime(0, 0, 30);
        shape.extension = extension;
        shape.preset = "medium"; // B-frames
        const QString id = addJob(w, source, f.media + "/out", shape);
        QVERIFY(runQueue(w));
        QVERIFY2(processLogText(id).contains("Output check: the output is whole."),
                 qPrintable(processLogText(id)));
        QCOMPARE(statuses(w), QStringList{JobFinished});
        QVERIFY(probe(f.media + "/out" + extension).duration > 29);
    }

    // Sources whose audio ends before their video (12 s, 7 s of audio), in
    // containers that state no length for the audio stream (FLV, Ogg,
    // piped Matroska; ASF states the file's), and DTS copied into AVI, whose
    // packet times are not times: each job finishes, and its output's audio
    // decodes back to the source's.
    void shortAudioTrackFinishes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("codecs");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<double>("audioSeconds");
        // clang-format off
        QTest::newRow("FLV") << "src.flv" << QStringList{"-c:v", "flv1", "-c:a", "libmp3lame", "-ar", "44100"} << ".mkv" << 7.0;
        QTest::newRow("Ogg") << "src.ogv" << QStringList{"-c:v", "libtheora", "-q:v", "6", "-c:a", "libvorbis"} << ".mkv" << 7.0;
        QTest::newRow("WMV") << "src.wmv" << QStringList{"-c:v", "wmv2", "-c:a", "wmav2"} << ".mkv" << 7.0;
        QTest::newRow("piped Matroska") << "piped.mkv" << QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "flac"} << ".mkv" << 7.0;
        QTest::newRow("DTS copied into .avi") << "dts.mkv" << QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "dca", "-strict", "-2"} << ".avi" << 7.0;
        // clang-format on
    }
    void shortAudioTrackFinishes()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, codecs);
        QFETCH(QString, extension);
        QFETCH(double, audioSeconds);
        Morvantix &w = *f.window;
        const QString source = f.media + '/' + name;
        QStringList args{"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=12",
                         "-f", "lavfi", "-i", "sine=frequency=440:duration=7"};
        args << codecs << "-pix_fmt"
             << "yuv420p";
        if (name == "piped.mkv") {
            QProcess piped;
            piped.setStandardOutputFile(source);
            piped.start("ffmpeg", args + QStringList{"-f", "matroska", "pipe:1"});
            QVERIFY(piped.waitForFinished(60000));
        } else {
            QVERIFY(testenv::runFfmpeg(args + QStringList{source}));
        }
        JobShape shape;
        shape.duration = statedLength(source);
        shape.extension = extension;
        const QString id = addJob(w, source, f.media + "/out", shape);
        QVERIFY(runQueue(w));
        const QString log = processLogText(id);
        QVERIFY2(log.contains("Output check: the output is whole."), qPrintable(log.right(2000)));
        QCOMPARE(statuses(w), QStringList{JobFinished});
        const QString output = f.media + "/out" + extension;
        QVERIFY(probe(output).duration > 11.5);
        const double decoded = decodedAudioSeconds(output);
        QVERIFY2(qAbs(decoded - audioSeconds) < 0.2, qPrintable(QString::number(decoded)));
    }

    // A clip trimmed with an edit list (2.7 s shown of the 4 s it holds)
    // copied into Matroska by a "Muxing" job: the copy keeps what the edit
    // list hides, as long as what the source holds. The job finishes, but
    // the source, which alone plays as the trim says, is not deleted
    // although the user asked for it, and the log says why.
    void trimmedClipMuxed()
    {
        Morvantix &w = *f.window;
        w.ui->AutoDelSourceCB->setChecked(true);
        const QString full = f.media + "/full.mp4";
        QVERIFY(!testenv::makeClip(full, {tinyVideo(6)},
                                   {"-c:v", "libx264", "-preset", "ultrafast", "-g", "100", "-pix_fmt", "yuv420p"})
                     .isEmpty());
        const QString source = f.media + "/trim.mp4";
        QVERIFY(testenv::runFfmpeg({"-ss", "1.3", "-i", full, "-t", "2.7", "-c", "copy", source}));
        JobShape shape;
        shape.kind = Kind::Muxing;
        shape.audio = false;
        shape.width = 64;
        shape.height = 36;
        shape.duration = QTime(0, 0, 2, 700);
        const QString id = addJob(w, source, f.media + "/trimmed", shape);
        QVERIFY(runQueue(w));
        QVERIFY2(processLogText(id).contains("Output check: the output is whole."),
                 qPrintable(processLogText(id)));
        QCOMPARE(statuses(w), QStringList{JobFinished});
        QVERIFY(QFile::exists(source));
        const QStringList lines = startupwindow::logLines(w);
        QVERIFY(!lines.contains("Deleting source file for job " + id));
        QVERIFY2(lines.contains("Keeping the source file of job " + id + ": the output is 4.0 s long, "
                                                                         "the source plays 2.7 s. The output holds frames that the source "
                                                                         "does not show (such as those its edit list hides), so only the "
                                                                         "source plays as it is meant to."),
                 qPrintable(lines.join('\n')));
    }

    // The cut clip, source deletion on, queued as a user queues it: the probe
    // of the source, an AVC encode or a "Muxing" job into each container
    // the form offers for them, the source's audio copied (the form's
    // default) or its track encoded to AAC; Add job, Start. Each job
    // finishes, since nothing of the source is missing from its output. An
    // output that plays as the source (read back as a player decodes it)
    // lets the source go; one that does not (the sound the cut hides played
    // over no picture, or the frames it hides shown) keeps it, with the
    // line that says why.
    void cutClipPlaysAsItsSourceOrKeepsIt_data()
    {
        QTest::addColumn<int>("encoder");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("encodeAudio");
        QTest::addColumn<bool>("plays"); // the output plays as the source
        const QStringList editLists{".mp4", ".mov", ".3gp"};
        for (const char *extension : {".mp4", ".mkv", ".mov", ".ts", ".avi", ".asf", ".flv", ".3gp"}) {
            const bool kept = !editLists.contains(extension);
            const QString into = QStringLiteral(" into %1, audio ").arg(extension);
            QTest::newRow(qPrintable("AVC" + into + "copied")) << int(EncoderIndex::Avc) << extension << false << !kept;
            QTest::newRow(qPrintable("AVC" + into + "encoded")) << int(EncoderIndex::Avc) << extension << true << true;
            QTest::newRow(qPrintable("Muxing" + into + "copied"))
                << int(EncoderIndex::Muxing) << extension << false << !kept;
            QTest::newRow(qPrintable("Muxing" + into + "encoded"))
                << int(EncoderIndex::Muxing) << extension << true << !kept;
        }
    }
    void cutClipPlaysAsItsSourceOrKeepsIt()
    {
        QFETCH(int, encoder);
        QFETCH(QString, extension);
        QFETCH(bool, encodeAudio);
        QFETCH(bool, plays);
        Morvantix &w = *f.window;
        MainWindowUi *ui = w.ui;
        ui->AutoDelSourceCB->setChecked(true);
        const QString source = makeCutClip(f.media + "/trim.mp4");
        QVERIFY(!source.isEmpty());
        const Playback shown = playback(source);
        probefixture::stageProbeTool();
        w.loadInputFile(source, probeToolPath());
        QVERIFY(probefixture::waitForProbes(&w));
        ui->VideoEncDD->setCurrentIndex(encoder);
        QVERIFY(containerList(ui, encoder)->findText(extension) >= 0);
        containerList(ui, encoder)->setCurrentText(extension);
        ui->Preset264DD->setCurrentIndex(ui->Preset264DD->findText("Ultra Fast"));
        ui->Preset264CB->setChecked(true);
        ui->AudioCB->setChecked(true);
        ui->AudioDD->setCurrentIndex(encodeAudio ? 1 : 0);
        if (encodeAudio) {
            ui->EncodingAudioGB->setChecked(true);
            ui->AudioEncoderDD->setCurrentText("AAC");
            ui->AudioSourceTxtBox->setText(source);
            ui->SelectedAudioDD->setCurrentIndex(0);
            QVERIFY(QMetaObject::invokeMethod(&w, "addAudioJob"));
        }
        QDir().mkpath(f.media + "/out");
        ui->SaveOutTxtBox->setText(f.media + "/out/result");
        ui->AddJobBttn->click();
        QVERIFY2(w.jobCount() == 1, qPrintable(f.hooks->boxTexts().join('\n')));
        const QString id = w.jobIds->first();
        QVERIFY(runQueue(w));

        QCOMPARE(statuses(w), QStringList{JobFinished});
        QVERIFY2(processLogText(id).contains("Output check: the output is whole."), qPrintable(processLogText(id)));
        const QString output = f.media + "/out/result" + extension;
        QCOMPARE(playsAs(playback(output), shown), plays);
        QCOMPARE(QFile::exists(source), !plays);
        const QStringList lines = startupwindow::logLines(w);
        if (plays) {
            QVERIFY2(lines.contains("Deleting source file for job " + id), qPrintable(lines.join('\n')));
            return;
        }
        const QString kept = "Keeping the source file of job " + id + ": the output is ";
        const QString why = ". The output holds frames that the source does not show (such as those its edit "
                            "list hides), so only the source plays as it is meant to.";
        const QStringList said = lines.filter(kept);
        QVERIFY2(said.size() == 1 && said.first().startsWith(kept) && said.first().endsWith(why),
                 qPrintable(lines.join('\n')));
    }

    // Outputs that the check only doubts are kept with their source: ALAC
    // copied into MPEG-TS becomes a data stream (ffmpeg ends without an
    // error, but the output holds no audio track), and a video longer than
    // the source (its stored duration says 1 s of the 3 s it holds, and the
    // source was moved away during the encode, so that it cannot be read
    // again). The job stays "Failed", its "Progress" cell keeps how far its
    // runs got, and its red line and box say in plain words what is wrong
    // and end with what the user can do.
    void outputKeptAfterItsCheck_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem");
        // clang-format off
        QTest::newRow("an audio track missing")         << "track"  << "output has no audio track 1";
        QTest::newRow("a video longer than the source") << "longer" << "output is 3.0 s long, the source 1.0 s";
        // clang-format on
    }
    void outputKeptAfterItsCheck()
    {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        Morvantix &w = *f.window;
        w.ui->AutoDelSourceCB->setChecked(true);
        JobShape shape;
        shape.width = 64;
        shape.height = 36;
        QString source = f.media + "/src.mkv";
        if (kind == "track") {
            QVERIFY(!testenv::makeClip(source, {tinyVideo(2), "sine=frequency=440:duration=2"},
                                       {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                                        "-c:a", "alac"})
                         .isEmpty());
            shape.duration = QTime(0, 0, 2);
            shape.extension = ".ts";
        } else {
            QVERIFY(!makeSource(source, false, 3, "64x36").isEmpty());
            shape.audio = false;
            shape.duration = QTime(0, 0, 1);
        }
        const QString id = addJob(w, source, f.media + "/kept", shape);
        QString lastCell;
        connect(w.loader, &FFLoader::setProgress, this, [&] {
            lastCell = w.ui->JobQueue->item(0, 2)->text();
            if (kind == "longer" && QFile::exists(source))
                QVERIFY(QFile::rename(source, f.media + "/moved.mkv"));
        });
        QVERIFY(runQueue(w));

        QCOMPARE(statuses(w), QStringList{JobFailed});
        QVERIFY(!lastCell.isEmpty());
        QCOMPARE(w.ui->JobQueue->item(0, 2)->text(), lastCell);
        QVERIFY(lastCell != "0%");
        QVERIFY(probe(f.media + "/kept" + shape.extension).duration > 1.8);
        QVERIFY2(processLogText(id).contains("Output check failed: " + problem + "."),
                 qPrintable(processLogText(id)));
        const QString failed = "Job " + id + " failed: its " + problem
                               + ". The output file and the source file were kept";
        const QString nextStep = "lay the output to check it, or reset the job (right-click it in "
                                 "the Jobs tab, Reset) to encode it again.";
        QVERIFY2(startupwindow::logLines(w).contains("Error: " + failed + ": p" + nextStep),
                 qPrintable(startupwindow::logLines(w).join("\n")));
        const QString box = failed + ".\nClick \"Open\" below to see the associated process logs. P"
                            + nextStep;
        QVERIFY2(f.hooks->boxTexts().contains(box), qPrintable(f.hooks->boxTexts().join(" / ")));
        if (kind == "track")
            QVERIFY(QFile::exists(source));
    }

    // Run from a copy of the application folder whose ffprobe is slow, or
    // dies while it reads the output: the window goes on running its timers
    // while the output is checked, and a check that cannot finish fails the
    // job with the output and the source kept.
    void slowOrBrokenCheck_data()
    {
        QTest::addColumn<QByteArray>("wrapper");
        QTest::addColumn<bool>("finishes");
        QTest::newRow("slow") << QByteArray("case \"$*\" in *checked-out*) sleep 2 ;; esac") << true;
        QTest::newRow("dies") << QByteArray("case \"$*\" in *checked-out*) kill -9 $$ ;; esac") << false;
    }
    void slowOrBrokenCheck()
    {
        QFETCH(QByteArray, wrapper);
        QFETCH(bool, finishes);
        if (qEnvironmentVariableIsEmpty("MORVANTIX_COPIED_APP_FOLDER")) {
            const QString program = copyApplicationFolder(f.home->path() + "/app", wrapper);
            QVERIFY(!program.isEmpty());
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("MORVANTIX_COPIED_APP_FOLDER", "1");
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(program, {QStringLiteral("slowOrBrokenCheck:") + QTest::currentDataTag()});
            QVERIFY(child.waitForFinished(120000));
            const QString output = QString::fromLocal8Bit(child.readAll());
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                     qPrintable(output));
            QVERIFY2(output.contains("PASS   : TestFinishedOutputs::slowOrBrokenCheck"), qPrintable(output));
            return;
        }
        Morvantix &w = *f.window;
        w.ui->AutoDelSourceCB->setChecked(true);
        const QString source = makeSource(f.media + "/src.mkv", false, 1, "64x36");
        QVERIFY(!source.isEmpty());
        JobShape shape;
        shape.audio = false;
        shape.width = 64;
        shape.height = 36;
        const QString output = f.media + "/checked-out.mkv";
        const QString id = addJob(w, source, f.media + "/checked-out", shape);
        int ticksWhileChecking = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] {
            if (w.loader->checkingOutput())
                ++ticksWhileChecking;
        });
        timer.start(20);
        QVERIFY(runQueue(w));
        const QString log = processLogText(id);
        if (finishes) {
            QCOMPARE(statuses(w), QStringList{JobFinished});
            QVERIFY2(ticksWhileChecking >= 20, qPrintable(QString::number(ticksWhileChecking)));
            QVERIFY(log.contains("Output check: the output is whole."));
            QVERIFY(!QFile::exists(source));
        } else {
            QCOMPARE(statuses(w), QStringList{JobFailed});
            QVERIFY(QFile::exists(source));
            QVERIFY(probe(output).duration > 0.8);
            QVERIFY2(log.contains("Output check could not be made: ffprobe did not finish reading it. "
                                  "The output was not checked."),
                     qPrintable(log));
            QCOMPARE(startupwindow::logLines(w).filter("Error: Job " + id + " failed:"),
                     QStringList{"Error: Job " + id + " failed: its output was not checked (ffprobe "
                                                      "did not finish reading it). The output file and the source file "
                                                      "were kept: play the output to check it, or reset the job "
                                                      "(right-click it in the Jobs tab, Reset) to encode it again."});
        }
    }
};

QTEST_MAIN(TestFinishedOutputs)
#include "tst_finishedoutputs.moc"
