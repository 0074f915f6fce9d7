// Probing the main source: real ffprobe runs on clips made by ffmpeg, the
// "Video Info" and "Audio Info" boxes, the refusals and warnings, the form's
// adaptation to the source, awkward file names, the missing probe tool and
// the event loop running while a probe runs.
#include "probefixture.h"

#include "engine/probeparser.h"
#include "engine/stores.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>

using namespace probefixture;

namespace {

// Compared as a whole, including the line break at the end.
const QString kNotAVideo = QStringLiteral(
    "The selected input file is not a video. Only choose video files as the input.\n");
const QString kNoDurationBox = QStringLiteral(
    "Morvantix was unable to find the duration of the selected file. As a result, encoding "
    "progress info for this source will be limited.");
const QString kMissingTool = QStringLiteral(
    "Required dependency \"ffprobe.exe\" is missing in Morvantix installation. Please reinstall "
    "Morvantix.");

// What ffprobe's machine-readable output says about a file's first video
// stream, in the texts that the "Video Info" box shows.
QStringList describedByFfprobe(const QString &path)
{
    // This is the reference for describesVideo(): it asks ffprobe for JSON and builds the texts
    // anew, so the program's own parsing is not used to check itself. Output that is not JSON
    // gives an empty object, and the texts then no longer match.
    const QJsonObject all = QJsonDocument::fromJson(
                                testenv::runFfprobe({"-v", "error", "-show_streams", "-show_format",
                                                     "-of", "json", path})
                                    .toUtf8())
                                .object();
    QJsonObject video;
    // Only the first video stream counts; the audio and subtitle streams before or after it are
    // passed over.
    for (const QJsonValue &s : all.value("streams").toArray()) {
        if (s.toObject().value("codec_type").toString() == "video") {
            video = s.toObject();
            break;
        }
    }
    const QJsonObject format = all.value("format").toObject();

    const QString codecName = video.value("codec_name").toString();
    // H.264 is shown under its other name, AVC. Other codecs get their ffprobe name in capitals,
    // such as "hevc" to "HEVC".
    const QString codec = codecName == "h264" ? QStringLiteral("AVC") : codecName.toUpper();

    const double seconds = format.value("duration").toString().toDouble();
    // Works in hundredths of a second, rounded to the nearest, so that no later part needs
    // rounding or a carry. 3661.25 s gives 366125, which splits into 1 hour, 1 minute, 1 second
    // and 25 hundredths: "01:01:01.25".
    const int centis = int(seconds * 100 + 0.5);
    const QString duration = QStringLiteral("%1:%2:%3.%4")
                                 .arg(centis / 360000, 2, 10, QLatin1Char('0'))
                                 .arg(centis / 6000 % 60, 2, 10, QLatin1Char('0'))
                                 .arg(centis / 100 % 60, 2, 10, QLatin1Char('0'))
                                 .arg(centis % 100, 2, 10, QLatin1Char('0'));

    // The integer division drops the rest: 128900 bit/s is shown as 128.
    const QString bitrate = QString::number(format.value("bit_rate").toString().toLongLong() / 1000);

    // Takes the subsampling digits and the bit depth out of the pixel format. "yuv420p10le" gives
    // 4, 2, 0 and 10, and the "le" is ignored because the pattern has no end anchor. "yuv420p" has
    // no digits after the "p", which means 8 bits.
    const QRegularExpressionMatch pix = QRegularExpression("^[a-z]+(\\d)(\\d)(\\d)p(\\d*)")
                                            .match(video.value("pix_fmt").toString());
    const QString colors = QStringLiteral("%1:%2:%3/%4-bit")
                               .arg(pix.captured(1), pix.captured(2), pix.captured(3),
                                    pix.captured(4).isEmpty() ? "8" : pix.captured(4));

    const QStringList rate = video.value("r_frame_rate").toString().split('/');
    // The rate is a fraction: "24000/1001" gives "23.976" and "25/1" gives "25.000". A rate
    // without a slash is divided by 1.
    QString fps = QString::number(rate.value(0).toDouble() / rate.value(1, "1").toDouble(), 'f', 3);
    // The text has three decimals, so the loop stops at the point at the latest and cannot eat the
    // zero of "30.000". The point itself goes afterwards, which leaves "30".
    while (fps.endsWith('0'))
        fps.chop(1);
    if (fps.endsWith('.'))
        fps.chop(1);

    // The order is that of the labels in the "Video Info" box. The tests also pick labels by
    // position: 0 codec, 1 duration, 2 size, 3 bitrate, 8 frame rate.
    return {codec,
            duration,
            QStringLiteral("%1x%2").arg(video.value("width").toInt()).arg(video.value("height").toInt()),
            bitrate + "kb/s",
            colors,
            video.value("color_space").toString(),
            video.value("color_transfer").toString(),
            video.value("color_primaries").toString(),
            fps + "fps"};
}

QStringList trimmed(QStringList texts)
{
    // The list was passed by value, so the caller's texts stay as they are.
    for (QString &t : texts)
        t = t.trimmed();
    return texts;
}

} // namespace

// The clips are made once in initTestCase(), while init() and cleanup() set up and tear down the
// fixture around every test and every data row. A test loads a source, waits for its probe and
// then compares three places: the widgets of the window, the store's functions such as
// videoCodec(), and the recorded message boxes. Within one test the window stays the same, which
// lets a second probe show what it replaces and what it keeps.
class TestInputProbe : public QObject
{
    Q_OBJECT

    QTemporaryDir clipDir;
    QString avc;       // 640x360 H.264 8-bit BT.709, two audio streams (eng, none), chapters
    QString hevc;      // HEVC 10-bit BT.2020 PQ at 24000/1001, an SRT stream (fre)
    QString audioOnly; // no video stream
    QString rawVideo;  // elementary stream: ffprobe prints no duration
    QString textFile;  // not media at all
    QString emptyFile; // zero bytes
    QString large;     // 3840x2160, one frame
    startupwindow::Fixture fixture;

    // Asks the fixture on each call instead of keeping a pointer, since setUp() runs again before
    // each row.
    Morvantix *w() const { return fixture.window.get(); }
    QString clip(const QString &name) const { return QDir(clipDir.path()).filePath(name); }

    // Loads a source through the real entry point and waits for its probe.
    void probe(const QString &path)
    {
        w()->loadInputFile(path, probeToolPath());
        // A failing QVERIFY returns only from this helper: the calling test is marked as failed
        // but goes on with its next line.
        QVERIFY(waitForProbes(w()));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(clipDir.isValid());
        stageProbeTool();
        // The chapters file becomes input 3 of the first clip, after one video and two tone inputs
        // (0 to 2), hence "-map_chapters 3" below.
        const QString chapters = writeChapters(clip("chapters.txt"));
        // Only the first audio stream gets a language and the two differ in rate and channels, so
        // that a mix-up of the streams shows in the labels.
        avc = testenv::makeClip(
            clip("avc.mp4"),
            {lavfiVideo("640x360", "25"), lavfiTone(440, 48000, "stereo"), lavfiTone(880, 22050, "mono")},
            QStringList{"-f", "ffmetadata", "-i", chapters, "-map", "0:v", "-map", "1:a", "-map",
                        "2:a", "-map_chapters", "3", "-c:a", "aac", "-metadata:s:a:0",
                        "language=eng", "-color_primaries", "bt709", "-color_trc", "bt709",
                        "-colorspace", "bt709"}
                + x264());
        // The only generated input of this clip is number 0, so the subtitle file is number 1 in
        // "-map 1:s".
        const QString srt = writeSrt(clip("subs.srt"));
        hevc = testenv::makeClip(
            clip("hevc10.mkv"), {lavfiVideo("64x48", "24000/1001")},
            {"-i", srt, "-map", "0:v", "-map", "1:s", "-c:v", "libx265", "-x265-params",
             "log-level=error", "-pix_fmt", "yuv420p10le", "-color_primaries", "bt2020",
             "-color_trc", "smpte2084", "-colorspace", "bt2020nc", "-c:s", "srt",
             "-metadata:s:s:0", "language=fre"});
        audioOnly = testenv::makeClip(clip("tone.mka"), {lavfiTone(440, 48000, "stereo")},
                                      {"-c:a", "flac"});
        // A bare H.264 stream has no container around it that could state a duration.
        rawVideo = testenv::makeClip(clip("raw.h264"), {lavfiVideo("64x48", "25")},
                                     x264() + QStringList{"-f", "h264"});
        // One frame is enough, as the tests of this clip look at its dimensions only, and it keeps
        // the 3840x2160 encode short.
        large = testenv::makeClip(clip("large.mkv"), {lavfiVideo("3840x2160", "25")},
                                  x264() + QStringList{"-frames:v", "1"});
        textFile = clip("notes.txt");
        emptyFile = clip("empty.mkv");
        QVERIFY(writeFile(textFile, "These are notes, not a video.\n"));
        QVERIFY(writeFile(emptyFile, QByteArray()));
        // Checked together after all clips are made: an empty path stands for a clip that could
        // not be made.
        for (const QString &c : {avc, hevc, audioOnly, rawVideo, large})
            QVERIFY2(!c.isEmpty(), "ffmpeg could not make a test clip");
    }

    // Called by Qt Test before each test and each data row, with cleanup() after it, even when the
    // test has failed.
    void init() { fixture.setUp(); }
    void cleanup() { fixture.tearDown(); }

    // ---- what a probe describes ----

    void describesVideo_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("H.264 8-bit BT.709") << "avc";
        QTest::newRow("HEVC 10-bit BT.2020 PQ") << "hevc";
    }
    void describesVideo()
    {
        QFETCH(QString, which);
        const QString path = which == "avc" ? avc : hevc;
        probe(path);
        // Any box would mean a refusal or a warning; on failure its text is printed.
        QVERIFY2(recordedMessageBoxes().isEmpty(), qPrintable(boxTexts().join('|')));
        const QStringList expected = describedByFfprobe(path);
        // Blanks around the label texts do not count in this comparison. The three checks below
        // compare the labels untrimmed.
        QCOMPARE(trimmed(videoInfoLabels(*w())), expected);
        // The box shows the store's texts, the units appended directly.
        QCOMPARE(videoInfoLabels(*w()).at(0), videoCodec());
        QCOMPARE(videoInfoLabels(*w()).at(3), videoBitrate() + "kb/s");
        QCOMPARE(videoInfoLabels(*w()).at(8), videoFrameRate() + "fps");
        QCOMPARE(w()->ui->SelectInTxtBox->text(), path);
        QVERIFY(videoDuration().isValid());
        // QTime compares to the millisecond, so the stored duration has to be exactly one second
        // for both clips.
        QCOMPARE(videoDuration(), QTime(0, 0, 1));
    }

    void describesAudioSubtitlesAndChapters()
    {
        probe(avc);
        QCOMPARE(items(w()->ui->AudioTrackDD), QStringList({"1", "2"}));
        // A stream without a language is "UND" in this selector but "?" in the "Audio Info" box,
        // as the second stream shows further down.
        QCOMPARE(items(w()->ui->SelectedAudioDD), QStringList({"T1 - (ENG)", "T2 - (UND)"}));
        QVERIFY(w()->ui->AudioTrackDD->isEnabled());
        QCOMPARE(audioInfoLabels(*w()), QStringList({"AAC", "ENG", "48000Hz", "Stereo"}));
        QVERIFY(w()->ui->AudioCB->isEnabled());
        QVERIFY(w()->ui->AudioCB->isChecked());
        QCOMPARE(w()->ui->AudioSourceTxtBox->text(), avc);
        QVERIFY(w()->ui->ChaptersCB->isEnabled());
        QVERIFY(w()->ui->ChaptersLabel->isEnabled());
        QVERIFY(w()->ui->ChaptersCB->isChecked());
        QCOMPARE(w()->ui->SelectedSubtitleDD->count(), 0);

        // The "Audio Info" box follows the chosen stream.
        w()->ui->AudioTrackDD->setCurrentIndex(1);
        QCOMPARE(audioInfoLabels(*w()), QStringList({"AAC", "?", "22050Hz", "Mono"}));

        // Probed in the same window, without a new set-up, so that the checks show what the first
        // source leaves behind.
        probe(hevc);
        QCOMPARE(items(w()->ui->SelectedSubtitleDD), QStringList({"T1 - (FRE)"}));
        QVERIFY(w()->ui->SubtitlesCB->isEnabled());
        QVERIFY(w()->ui->SubtitlesCB->isChecked());
        QCOMPARE(w()->ui->SubSourceTxtBox->text(), hevc);
        // No audio in the second source: the selectors are empty, the audio
        // source line keeps the first source.
        QCOMPARE(w()->ui->AudioTrackDD->count(), 0);
        QCOMPARE(w()->ui->SelectedAudioDD->count(), 0);
        QVERIFY(!w()->ui->AudioTrackDD->isEnabled());
        QCOMPARE(audioInfoLabels(*w()), QStringList({"?", "?", "?", "?"}));
        QCOMPARE(w()->ui->AudioSourceTxtBox->text(), avc);
        // This clip was made without chapters, so the box that the first source had switched on
        // goes off again.
        QVERIFY(!w()->ui->ChaptersCB->isEnabled());
        QVERIFY(!w()->ui->ChaptersCB->isChecked());
    }

    void newSourceReplacesTheOld()
    {
        probe(hevc);
        QCOMPARE(w()->ui->SelectedSubtitleDD->count(), 1);
        // Tracks queued and extra inputs of the first source, and its RPU file.
        w()->extraInputs->append(audioOnly);
        // Empty rows are enough to stand for queued tracks, because only the row counts are
        // checked afterwards.
        w()->ui->AudioQueue->setRowCount(2);
        w()->ui->SubtitleQueue->setRowCount(1);
        w()->ui->RpuTxtBox->setText(clip("some.rpu"));

        probe(avc);
        QCOMPARE(w()->ui->SelectedSubtitleDD->count(), 0);
        QCOMPARE(items(w()->ui->SelectedAudioDD), QStringList({"T1 - (ENG)", "T2 - (UND)"}));
        QVERIFY(w()->extraInputs->isEmpty());
        QCOMPARE(w()->ui->AudioQueue->rowCount(), 0);
        QCOMPARE(w()->ui->SubtitleQueue->rowCount(), 0);
        QVERIFY(w()->ui->RpuTxtBox->text().isEmpty());
        // The store has to forget the old streams as well, not just the selectors.
        QCOMPARE(subtitleStreamCount(), 0);
        QCOMPARE(videoCodec(), QStringLiteral("AVC"));
    }

    // ---- sources that are refused or warned about ----

    void refusesWhatIsNotAVideo_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("audio only") << "audio";
        QTest::newRow("not media") << "text";
        QTest::newRow("zero bytes") << "empty";
        // The file is never created, so the probe has nothing to open.
        QTest::newRow("no such file") << "missing";
    }
    void refusesWhatIsNotAVideo()
    {
        QFETCH(QString, which);
        const QString path = which == "audio"   ? audioOnly
                             : which == "text"  ? textFile
                             : which == "empty" ? emptyFile
                                                : clip("gone.mkv");
        // A described source first, so that the refusal shows what it leaves.
        probe(avc);
        // Added after the first probe, since loading a source empties the queue.
        w()->ui->AudioQueue->setRowCount(1);
        const int width = w()->ui->WidthNUD->value();
        // Leaves only the boxes of the refusal to be counted.
        clearRecordedMessageBoxes();

        probe(path);
        QCOMPARE(recordedMessageBoxes().size(), 1);
        QCOMPARE(recordedMessageBoxes()[0].kind, int(CriticalBox));
        QCOMPARE(recordedMessageBoxes()[0].title, QStringLiteral("Import file error"));
        QCOMPARE(recordedMessageBoxes()[0].text, kNotAVideo);
        QVERIFY(w()->ui->SelectInTxtBox->text().isEmpty());
        // The resets of the load stay; the form is not adapted.
        QCOMPARE(w()->ui->AudioQueue->rowCount(), 0);
        QCOMPARE(w()->ui->AudioTrackDD->count(), 0);
        QCOMPARE(w()->ui->SelectedAudioDD->count(), 0);
        // The width is still that of the first source, whereas the tracks and the codec are
        // already gone: the resets happen when loading starts, the adaptation only once the probe
        // has accepted the file.
        QCOMPARE(w()->ui->WidthNUD->value(), width);
        QCOMPARE(videoCodec(), QStringLiteral("?"));
    }

    void warnsOfAnUnknownDuration()
    {
        probe(rawVideo);
        // Comparing the whole list also proves that there is one box and no more.
        QCOMPARE(boxTitles(), QStringList({"Input Error"}));
        QCOMPARE(recordedMessageBoxes()[0].kind, int(WarningBox));
        QCOMPARE(boxTexts(), QStringList({kNoDurationBox}));
        // The log line names the file, which the box does not.
        QVERIFY(startupwindow::logLines(*w()).contains(
            QStringLiteral("Warning: the source file (%1) duration could not be found. Some encoding "
                           "progress info will be unavailable for the associated job.")
                .arg(rawVideo)));
        // Accepted all the same.
        QCOMPARE(w()->ui->SelectInTxtBox->text(), rawVideo);
        const QStringList labels = videoInfoLabels(*w());
        QCOMPARE(labels.at(0), QStringLiteral("AVC"));
        QCOMPARE(labels.at(1), QStringLiteral("?"));
        QCOMPARE(labels.at(2), QStringLiteral("64x48"));
        QCOMPARE(labels.at(3), QStringLiteral("?")); // no "kb/s" after an unknown bitrate
        // An unknown duration is stored as an invalid QTime, which differs from 00:00:00.
        QVERIFY(!videoDuration().isValid());
    }

    // ---- file names ----

    void awkwardFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("blanks") << "my clip  two.mkv";
        // Holds both kinds of quotes, so wrapping the name in either kind would not be enough.
        QTest::newRow("quotes") << "it's \"quoted\".mkv";
        QTest::newRow("hash") << "take #2.mkv";
        // "%d" and "% d" would be taken as placeholders if the name were ever used as a format
        // text.
        QTest::newRow("percent") << "100% done %d.mkv";
        QTest::newRow("non-ASCII") << QString::fromUtf8("Größe – 日本語.mkv");
        // clip() puts the folder in front, so the dash starts the file name and not the whole
        // argument.
        QTest::newRow("leading dash") << "-i clip.mkv";
        // A shell would split this name and run parts of it; it has to reach the probe tool as one
        // argument.
        QTest::newRow("shell words") << "a; rm -rf x $(echo) `id` & b.mkv";
    }
    void awkwardFileNames()
    {
        QFETCH(QString, name);
        const QString path = QDir::toNativeSeparators(clip(name));
        // QFile::copy() does not overwrite: it returns false if the target exists.
        QFile::remove(path);
        QVERIFY(QFile::copy(avc, path));
        probe(path);
        QVERIFY2(recordedMessageBoxes().isEmpty(), qPrintable(boxTexts().join('|')));
        QCOMPARE(w()->ui->SelectInTxtBox->text(), path);
        QCOMPARE(videoInfoLabels(*w()).at(2), QStringLiteral("640x360"));
        QCOMPARE(w()->ui->SelectedAudioDD->count(), 2);
    }

    // A name that is not text (bytes of an old archive's names): the box
    // says that the name cannot be read, naming the file as it reads, and
    // no probe runs; dropped on the window or chosen, and with the bytes in
    // a folder's name. A name that holds U+FFFD as text is probed as any.
    void unreadableNamesAreSaidSo_data()
    {
        QTest::addColumn<QByteArray>("folder"); // under the clip folder; may be empty
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<bool>("refused");
        // clang-format off
        QTest::newRow("dropped") << QByteArray() << QByteArray("caf\xe9 \xff.mp4") << true << true;
        QTest::newRow("chosen") << QByteArray() << QByteArray("caf\xe9 \xff.mp4") << false << true;
        QTest::newRow("in a folder whose name cannot be read") << QByteArray("\xe9t\xe9") << QByteArray("clip.mp4") << true << true;
        // The bytes ef bf bd are the UTF-8 form of U+FFFD itself, so this name is valid text and
        // leads back to the same file.
        QTest::newRow("U+FFFD as text") << QByteArray() << QByteArray("caf\xef\xbf\xbd.mp4") << true << false;
        // clang-format on
    }
    void unreadableNamesAreSaidSo()
    {
        QFETCH(QByteArray, folder);
        QFETCH(QByteArray, name);
        QFETCH(bool, dropped);
        QFETCH(bool, refused);
        // The path is put together as bytes, because bytes such as e9 on their own are not UTF-8
        // and would be lost on the way through a QString.
        const QByteArray where = QFile::encodeName(clipDir.path()) + (folder.isEmpty() ? "" : "/" + folder);
        const QByteArray bytes = where + '/' + name;
        const BytesNamedCopy file(avc, bytes, folder.isEmpty() ? QByteArray() : where);
        QVERIFY(file.ok());
        // The name as the program gets to see it, with U+FFFD in place of the bytes that cannot be
        // decoded.
        const QString path = file.readPath();

        if (dropped) {
            QMimeData data;
            // Encoding the raw bytes keeps them intact in the URL: "caf\xe9 \xff.mp4" becomes
            // "caf%E9%20%FF.mp4". The slash is exempt, so that it still separates folders.
            data.setUrls({QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"))});
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            // The enter event goes before the drop, as in a real drag. sendEvent() delivers at
            // once, so both events and the data can live on the stack.
            QCoreApplication::sendEvent(w(), &enter);
            QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(w(), &drop);
        } else {
            w()->loadInputFile(path, probeToolPath());
        }
        QVERIFY(waitForProbes(w()));
        if (!refused) {
            QVERIFY2(recordedMessageBoxes().isEmpty(), qPrintable(boxTexts().join('|')));
            QCOMPARE(w()->ui->SelectInTxtBox->text(), path);
            QCOMPARE(videoInfoLabels(*w()).at(2), QStringLiteral("640x360"));
            return;
        }
        QCOMPARE(boxTitles(), QStringList{"Import file error"});
        QCOMPARE(recordedMessageBoxes()[0].kind, int(CriticalBox));
        QCOMPARE(boxTexts(),
                 QStringList{QStringLiteral("The name of the input file (%1) cannot be read: the characters "
                                            "shown as \"\uFFFD\" are bytes that are not UTF-8 text, so "
                                            "Morvantix cannot open the file by its name. Rename the file, "
                                            "then choose it again.")
                                 .arg(path)});
        // Makes sure that the case is a real one: the name did lose bytes when it was read.
        QVERIFY(path.contains(QChar(QChar::ReplacementCharacter)));
        QVERIFY(w()->ui->SelectInTxtBox->text().isEmpty());
        QCOMPARE(videoCodec(), QStringLiteral("?"));
    }

    void generatedOutputName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("output");
        // clang-format off
        QTest::newRow("dotted name") << "clip.final.mkv" << "clip.final-mvtx";
        // The folder bears the same name as the file, so replacing "clip" throughout the path
        // would go wrong. In the row above, only the last suffix is cut off.
        QTest::newRow("name as folder") << "clip/clip.mkv" << "clip/clip-mvtx";
        // clang-format on
    }
    void generatedOutputName()
    {
        QFETCH(QString, name);
        QFETCH(QString, output);
        const QString path = QDir::toNativeSeparators(clip(name));
        // Needed for the row with a folder, as copying a file does not create one.
        QDir().mkpath(QFileInfo(path).path());
        QFile::remove(path);
        QVERIFY(QFile::copy(avc, path));
        // Ticked before the probe, because the output name is made while the source is loaded.
        w()->ui->GenerateOutCB->setChecked(true);
        probe(path);
        QCOMPARE(w()->ui->SaveOutTxtBox->text(), QDir::toNativeSeparators(clip(output)));
    }

    // ---- the form's adaptation ----

    void sizeBoxesFollowTheSource()
    {
        probe(avc);
        QCOMPARE(w()->ui->WidthNUD->value(), 640);
        QCOMPARE(w()->ui->HeightNUD->value(), 360);
        // These limits are the size of the source, 640x360, and the same numbers are the lower
        // limits of the upscaled size below.
        QCOMPARE(w()->ui->OutWidthNUD->maximum(), 640);
        QCOMPARE(w()->ui->OutHeightNUD->maximum(), 360);
        QCOMPARE(w()->ui->EksNUD->maximum(), 640);
        QCOMPARE(w()->ui->WhyNUD->maximum(), 360);
        QCOMPARE(w()->ui->Width2xNUD->minimum(), 640);
        QCOMPARE(w()->ui->Height2xNUD->minimum(), 360);
        // Waifu2x proposes twice the source.
        QCOMPARE(w()->ui->Width2xNUD->value(), 1280);
        QCOMPARE(w()->ui->Height2xNUD->value(), 720);

        // The aspect-ratio slots are wired again: with the height following,
        // a new width gives the height in the source's ratio.
        w()->ui->AutoAdjResCB->setChecked(true);
        // With entry 0 the height is computed and its box locked: a width of 960 gives 960 * 360 /
        // 640 = 540.
        w()->ui->AutoAdjResDD->setCurrentIndex(0);
        QVERIFY(!w()->ui->HeightNUD->isEnabled());
        w()->ui->WidthNUD->setValue(960);
        QCOMPARE(w()->ui->HeightNUD->value(), 540);
        // The same after a second probe (one connection per pair).
        probe(avc);
        // Back at a known source, 1280 is twice its width, so the height has to be 720.
        w()->ui->WidthNUD->setValue(1280);
        QCOMPARE(w()->ui->HeightNUD->value(), 720);
    }

    void largeSourceCapsTheUpscaledSize_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("width2x");
        QTest::addColumn<int>("height2x");
        // Twice 3840x2160 is 7680x4320, which is still just below the limits of 8192 and 4352.
        QTest::newRow("Waifu2x, twice") << 0 << 7680 << 4320;
        // Four times would be 15360x8640, so both sides are cut.
        QTest::newRow("RealSR, four times, capped") << 1 << 8192 << 4352;
    }
    void largeSourceCapsTheUpscaledSize()
    {
        QFETCH(int, tool);
        QFETCH(int, width2x);
        QFETCH(int, height2x);
        // Chosen before the probe, so that the proposal made for the new source already uses this
        // tool.
        w()->ui->ToolUpscaleDD->setCurrentIndex(tool);
        probe(large);
        QCOMPARE(w()->ui->Width2xNUD->value(), width2x);
        QCOMPARE(w()->ui->Height2xNUD->value(), height2x);
        QCOMPARE(w()->ui->OutWidthNUD->maximum(), 3840);
        QCOMPARE(w()->ui->OutHeightNUD->maximum(), 2160);
        if (tool == 0) {
            QCOMPARE(w()->ui->WidthNUD->value(), 3840);
            QCOMPARE(w()->ui->HeightNUD->value(), 2160);
        }
    }

    void interpolationGroupStaysDisabled()
    {
        probe(avc);
        QVERIFY(!w()->ui->InterpolationCB->isChecked());
        // The search goes through all levels of children, and isEnabled() is also false for a
        // widget whose parent is disabled.
        for (QWidget *child : w()->ui->InterpolationCB->findChildren<QWidget *>())
            QVERIFY2(!child->isEnabled(), qPrintable(child->objectName()));
    }

    // ---- "Get media info" ----

    void mediaInfoSwitchedOff()
    {
        // A source with subtitles, so that switching off has a ticked and enabled box to reset.
        probe(hevc);
        QVERIFY(w()->ui->SubtitlesCB->isChecked());
        w()->ui->GetVidInfoCB->setChecked(false);
        // A list of nine times "?", one for each label; the audio box has four.
        QCOMPARE(videoInfoLabels(*w()), QStringList(9, "?"));
        QCOMPARE(audioInfoLabels(*w()), QStringList(4, "?"));
        QVERIFY(w()->ui->SelectInTxtBox->text().isEmpty());
        QCOMPARE(w()->ui->SelectedSubtitleDD->count(), 0);
        QVERIFY(!w()->ui->SubtitlesCB->isChecked());
        QVERIFY(!w()->ui->SubtitlesCB->isEnabled());
        QVERIFY(!w()->ui->SubtitlesDD->isEnabled());
        QVERIFY(!w()->ui->ChaptersCB->isEnabled());
        QCOMPARE(videoCodec(), QStringLiteral("?"));

        // A probe still validates and adapts the form, but the box keeps "?"
        // and the audio labels stay with the first stream.
        probe(avc);
        QCOMPARE(videoInfoLabels(*w()), QStringList(9, "?"));
        QCOMPARE(w()->ui->OutWidthNUD->maximum(), 640);
        QCOMPARE(audioInfoLabels(*w()), QStringList({"AAC", "ENG", "48000Hz", "Stereo"}));
        // With the option on, this change would show the second stream, as in
        // describesAudioSubtitlesAndChapters().
        w()->ui->AudioTrackDD->setCurrentIndex(1);
        QCOMPARE(audioInfoLabels(*w()), QStringList({"AAC", "ENG", "48000Hz", "Stereo"}));
    }

    // ---- entry points ----

    void inputButtonWithTheSampleOption()
    {
        // With the sample option on, the button probes the input line
        // without a dialog.
        w()->ui->SampleVidCB->blockSignals(true);
        w()->ui->SampleVidCB->setChecked(true);
        w()->ui->SampleVidCB->blockSignals(false);
        w()->ui->SelectInTxtBox->setText(hevc);
        // click() does nothing on a disabled button.
        w()->ui->SelectInBttn->setEnabled(true);
        w()->ui->SelectInBttn->click();
        // Checked before the event loop runs again: the click itself has to start the probe.
        QVERIFY(w()->loader->probeProcess);
        QVERIFY(waitForProbes(w()));
        QCOMPARE(videoCodec(), QStringLiteral("HEVC"));
        QCOMPARE(w()->ui->SelectInTxtBox->text(), hevc);
    }

    void emptyPathChangesNothing()
    {
        probe(avc);
        // Returns before the resets that a load otherwise begins with, so the two tracks and the
        // codec of the first source survive.
        w()->loadInputFile(QString(), probeToolPath());
        QVERIFY(!w()->loader->probeProcess);
        QVERIFY(recordedMessageBoxes().isEmpty());
        QCOMPARE(w()->ui->SelectedAudioDD->count(), 2);
        QCOMPARE(videoCodec(), QStringLiteral("AVC"));
    }

    void missingProbeToolEndsTheProgram_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("main source") << "input";
        QTest::newRow("batch folder") << "batch";
        QTest::newRow("audio source") << "audio";
        QTest::newRow("subtitle source") << "subtitle";
    }
    void missingProbeToolEndsTheProgram()
    {
        QFETCH(QString, entry);
        // The folder is never made, so the tool cannot be there.
        const QString missing = QDir::toNativeSeparators(clip("nowhere/lib/ffprobe.exe"));
        const QString before = w()->ui->SelectInTxtBox->text();
        // Run from the event loop, as the program does: the application's
        // loop ends with the failure's exit code.
        QTimer::singleShot(0, w(), [&] {
            // The lambda may use the test's variables by reference, because exec() below does not
            // return until the loop has ended.
            if (entry == "input")
                w()->loadInputFile(avc, missing);
            else if (entry == "batch")
                w()->loadBatchFolder(clipDir.path(), missing);
            else if (entry == "audio")
                w()->loadAudioSource(avc, missing);
            else
                w()->loadSubtitleSource(hevc, missing);
        });
        QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(99); });
        // exec() returns the code that the loop was ended with, 1 for the missing tool.
        QCOMPARE(QCoreApplication::exec(), 1);
        QCOMPARE(w()->fatalExitCode, 1);
        QCOMPARE(boxTexts(), QStringList({kMissingTool}));
        QCOMPARE(boxTitles(), QStringList({"Morvantix error"}));
        QCOMPARE(recordedMessageBoxes()[0].kind, int(CriticalBox));
        QVERIFY(!w()->loader->probeProcess);
        // The missing tool is noticed before the form is touched, so the input line and the audio
        // source line keep their texts.
        QCOMPARE(w()->ui->SelectInTxtBox->text(), before);
        QVERIFY(w()->ui->AudioSourceTxtBox->text().isEmpty());
    }

    void eventLoopRunsWhileProbing()
    {
        // A probe tool that takes a second before it answers.
        const QString slowTool = clip("slow/ffprobe.exe");
        QDir().mkpath(QFileInfo(slowTool).path());
        // The script sleeps and then hands over to the ffprobe found on the PATH. "$@" in quotes
        // passes each argument on whole, even with blanks in it.
        QVERIFY(writeFile(slowTool, "#!/bin/sh\nsleep 1\nexec ffprobe \"$@\"\n"));
        // Without the execute permission the script could not be started as a program.
        QVERIFY(QFile::setPermissions(slowTool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        int ticks = 0;
        QTimer timer;
        // The counter is declared before the timer and so outlives it.
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(20);
        QElapsedTimer clock;
        clock.start();
        w()->loadInputFile(avc, slowTool);
        // Less than the second that the script sleeps: a call that waited for the probe would take
        // at least 1000 ms.
        QVERIFY2(clock.elapsed() < 800, "loading a source waited for the probe");
        QCOMPARE(videoCodec(), QStringLiteral("?")); // not described yet
        QVERIFY(waitForProbes(w()));
        // Proves that the slow script did run. The limit is a little below its one second to leave
        // room for timing differences.
        QVERIFY(clock.elapsed() >= 900);
        // One second at 20 ms allows about 50 ticks; asking for 10 leaves room for a busy machine,
        // while a blocked loop would give hardly any.
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        QCOMPARE(videoCodec(), QStringLiteral("AVC"));
    }
};

QTEST_MAIN(TestInputProbe)
#include "tst_inputprobe.moc"
