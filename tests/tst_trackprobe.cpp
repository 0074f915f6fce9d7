// Audio and subtitle sources: other files probed for their streams, the
// stream selectors and the "Audio Info" box, the refusals, and the
// "View subtitle info" button.
#include "probefixture.h"

#include "engine/stores.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using namespace probefixture;

// Drives the window's probe entry points with small clips made by ffmpeg and checks what reaches
// the controls, the stream lists and the recorded message boxes. The clips are made once, before
// the first test, and shared, so a test may read but must not change them. The window is set up
// anew around each test, or data row, so a source that should already be loaded has to be probed
// inside the test itself. Tests usually probe first, clear the recorded boxes, then probe again,
// so that the box checks see the second step alone.
class TestTrackProbe : public QObject
{
    Q_OBJECT

    QTemporaryDir clipDir;
    QString twoAudio;     // audio only: eng 48 kHz stereo, unlabelled 22.05 kHz mono
    QString threeSubs;    // video and three SRT streams: eng, fre, none
    QString withChapters; // video with chapters, nothing else
    QString videoOnly;
    QString textFile;
    startupwindow::Fixture fixture;

    // Borrowed from the fixture, so the pointer is good only between init() and cleanup(); fetch
    // it again in each test instead of keeping it.
    Morvantix *w() const { return fixture.window.get(); }
    QString clip(const QString &name) const { return QDir(clipDir.path()).filePath(name); }

    // Loading starts a probe whose results arrive later, so the helper waits before the caller
    // looks at the controls. A failed QVERIFY here returns from the helper only: the test is
    // marked as failed but its remaining lines still run.
    void probeInput(const QString &path)
    {
        w()->loadInputFile(path, probeToolPath());
        QVERIFY(waitForProbes(w()));
    }
    void probeAudio(const QString &path)
    {
        w()->loadAudioSource(path, probeToolPath());
        QVERIFY(waitForProbes(w()));
    }
    void probeSubtitles(const QString &path)
    {
        w()->loadSubtitleSource(path, probeToolPath());
        QVERIFY(waitForProbes(w()));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(clipDir.isValid());
        stageProbeTool();
        // Each tone is its own input, so both must be mapped to get two streams. Only stream 0 is
        // given a language; the second stays without one to exercise the unlabelled case.
        twoAudio = testenv::makeClip(
            clip("two audio.mka"), {lavfiTone(440, 48000, "stereo"), lavfiTone(880, 22050, "mono")},
            {"-map", "0:a", "-map", "1:a", "-c:a", "flac", "-metadata:s:a:0", "language=eng"});
        const QString srt = writeSrt(clip("subs.srt"));
        // The generated video is input 0 and the same SRT file is opened three times as inputs 1
        // to 3, which gives three subtitle streams from one file. Languages go to s:0 and s:1
        // only, so the third is unlabelled.
        threeSubs = testenv::makeClip(
            clip("three subs.mkv"), {lavfiVideo("64x48", "25")},
            QStringList{"-i", srt, "-i", srt, "-i", srt, "-map", "0:v", "-map", "1:s", "-map",
                        "2:s", "-map", "3:s", "-c:s", "srt", "-metadata:s:s:0", "language=eng",
                        "-metadata:s:s:1", "language=fre"}
                + x264());
        const QString chapters = writeChapters(clip("chapters.txt"));
        // The chapters come from the metadata file, input 1, which adds no stream; hence only 0:v
        // is mapped.
        withChapters = testenv::makeClip(
            clip("chapters.mkv"), {lavfiVideo("64x48", "25")},
            QStringList{"-f", "ffmetadata", "-i", chapters, "-map", "0:v", "-map_chapters", "1"}
                + x264());
        videoOnly = makeVideo(clip("video.mkv"), "64x48", "25");
        textFile = clip("notes.txt");
        QVERIFY(writeFile(textFile, "not media\n"));
        // An empty path means the clip was not made; stopping here keeps the tests from failing
        // later with misleading probe results.
        for (const QString &c : {twoAudio, threeSubs, withChapters, videoOnly})
            QVERIFY2(!c.isEmpty(), "ffmpeg could not make a test clip");
    }

    void init() { fixture.setUp(); }
    void cleanup() { fixture.tearDown(); }

    void audioSource()
    {
        probeInput(threeSubs);
        clearRecordedMessageBoxes();
        probeAudio(twoAudio);
        QCOMPARE(boxTitles(), QStringList({"Extracted info"}));
        QCOMPARE(boxTexts(), QStringList({"Successfully loaded the audio from source."}));
        QCOMPARE(recordedMessageBoxes()[0].kind, int(InformationBox));
        QCOMPARE(w()->ui->AudioSourceTxtBox->text(), twoAudio);
        QCOMPARE(items(w()->ui->AudioTrackDD), QStringList({"1", "2"}));
        // A stream without a language reads UND in this selector but "?" in the info box checked
        // below.
        QCOMPARE(items(w()->ui->SelectedAudioDD), QStringList({"T1 - (ENG)", "T2 - (UND)"}));
        QVERIFY(w()->ui->AudioTrackDD->isEnabled());
        QCOMPARE(audioInfoLabels(*w()), QStringList({"FLAC", "ENG", "48000Hz", "Stereo"}));
        // The selector is wired: the box follows the chosen stream.
        w()->ui->AudioTrackDD->setCurrentIndex(1);
        QCOMPARE(audioInfoLabels(*w()), QStringList({"FLAC", "?", "22050Hz", "Mono"}));
        // The main input's video and subtitle descriptions stay.
        QCOMPARE(videoCodec(), QStringLiteral("AVC"));
        QCOMPARE(w()->ui->SelectedSubtitleDD->count(), 3);
        QCOMPARE(subtitleStreamCount(), 3);

        // A second audio source replaces the first one's streams.
        probeAudio(twoAudio);
        // Two, not four: the new streams replace the old ones even when the same file is loaded
        // again.
        QCOMPARE(w()->ui->AudioTrackDD->count(), 2);
        QCOMPARE(audioStreamCount(), 2);
    }

    void audioSourceWithoutAudio_data()
    {
        QTest::addColumn<bool>("batch");
        QTest::addColumn<bool>("media");
        QTest::newRow("video only") << false << true;
        QTest::newRow("video only, batch mode") << true << true;
        QTest::newRow("not media") << false << false;
    }
    void audioSourceWithoutAudio()
    {
        QFETCH(bool, batch);
        QFETCH(bool, media);
        // A good source goes in first, so the empty controls checked below prove that the refusal
        // cleared them.
        probeAudio(twoAudio);
        w()->ui->BatchCB->setChecked(batch);
        // Enabled after the batch box is set, so each row starts from the same state: the refusal
        // must leave it enabled outside batch mode and disabled in it.
        w()->ui->AudioCB->setEnabled(true);
        clearRecordedMessageBoxes();

        probeAudio(media ? videoOnly : textFile);
        QCOMPARE(boxTitles(), QStringList({"Morvantix error"}));
        QCOMPARE(boxTexts(), QStringList({"The selected source does not contain any audio files."}));
        QCOMPARE(recordedMessageBoxes()[0].kind, int(CriticalBox));
        QVERIFY(w()->ui->AudioSourceTxtBox->text().isEmpty());
        QCOMPARE(w()->ui->AudioTrackDD->count(), 0);
        QCOMPARE(w()->ui->SelectedAudioDD->count(), 0);
        QVERIFY(!w()->ui->AudioTrackDD->isEnabled());
        QCOMPARE(audioInfoLabels(*w()), QStringList(4, "?"));
        QCOMPARE(w()->ui->AudioCB->isEnabled(), !batch);
    }

    void subtitleSourceKeepsTheChapters()
    {
        probeInput(withChapters);
        QVERIFY(w()->ui->ChaptersCB->isChecked());
        clearRecordedMessageBoxes();
        // This source has subtitles but no chapters of its own, so a probe that overwrote the
        // chapter state would show up in the checks below.
        probeSubtitles(threeSubs);
        QCOMPARE(boxTitles(), QStringList({"Extracted info"}));
        QCOMPARE(boxTexts(), QStringList({"Successfully loaded the subtitles from source."}));
        QCOMPARE(items(w()->ui->SelectedSubtitleDD),
                 QStringList({"T1 - (ENG)", "T2 - (FRE)", "T3 - (UND)"}));
        QCOMPARE(w()->ui->SubSourceTxtBox->text(), threeSubs);
        QVERIFY(inputHasChapters());
        QVERIFY(w()->ui->ChaptersCB->isChecked());
        QVERIFY(w()->ui->ChaptersCB->isEnabled());
    }

    void subtitleSourceWithoutSubtitles()
    {
        probeSubtitles(threeSubs);
        clearRecordedMessageBoxes();
        probeSubtitles(videoOnly);
        QCOMPARE(boxTitles(), QStringList({"Morvantix error"}));
        QCOMPARE(boxTexts(), QStringList({"The selected source does not contain any subtitles."}));
        QVERIFY(w()->ui->SubSourceTxtBox->text().isEmpty());
        QCOMPARE(w()->ui->SelectedSubtitleDD->count(), 0);
        QCOMPARE(subtitleStreamCount(), 0);
    }

    // Loads subtitles, audio, then subtitles again, so that each kind is checked after a probe of
    // the other.
    void kindsLeaveEachOtherAlone()
    {
        probeSubtitles(threeSubs);
        probeAudio(twoAudio);
        QCOMPARE(w()->ui->SelectedSubtitleDD->count(), 3);
        QCOMPARE(w()->ui->SubSourceTxtBox->text(), threeSubs);
        probeSubtitles(threeSubs);
        QCOMPARE(items(w()->ui->SelectedAudioDD), QStringList({"T1 - (ENG)", "T2 - (UND)"}));
        QCOMPARE(w()->ui->AudioSourceTxtBox->text(), twoAudio);
    }

    void emptyPathChangesNothing()
    {
        probeAudio(twoAudio);
        clearRecordedMessageBoxes();
        // Called directly instead of through the helpers, because no probe may start and there is
        // nothing to wait for.
        w()->loadAudioSource(QString(), probeToolPath());
        w()->loadSubtitleSource(QString(), probeToolPath());
        QVERIFY(!w()->loader->probeProcess);
        QVERIFY(recordedMessageBoxes().isEmpty());
        QCOMPARE(w()->ui->SelectedAudioDD->count(), 2);
    }

    void subtitleInfo_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        // The index counts from 0 and the message from 1, so index 1 reports stream 2.
        QTest::newRow("second stream") << 1 << "Subtitle info from stream 2\nCodec: SRT\nLanguage: FRE";
        QTest::newRow("unlabelled stream") << 2 << "Subtitle info from stream 3\nCodec: SRT\nLanguage: ?";
    }
    void subtitleInfo()
    {
        QFETCH(int, index);
        QFETCH(QString, text);
        probeSubtitles(threeSubs);
        clearRecordedMessageBoxes();
        w()->ui->SubtitlesCB->setChecked(true);
        w()->ui->SelectedSubtitleDD->setCurrentIndex(index);
        // click() does nothing on a disabled button, so it is enabled by hand to make sure the
        // handler runs.
        w()->ui->SubtitleInfoBttn->setEnabled(true);
        w()->ui->SubtitleInfoBttn->click();
        QCOMPARE(boxTitles(), QStringList({"Subtitle info"}));
        QCOMPARE(boxTexts(), QStringList({text}));
        QCOMPARE(recordedMessageBoxes()[0].kind, int(InformationBox));
    }

    // Relies on the fresh window from init(): nothing has been probed, so the handler finds no
    // stream and must answer with an error box.
    void subtitleInfoWithoutStreams()
    {
        w()->ui->SubtitleInfoBttn->setEnabled(true);
        w()->ui->SubtitleInfoBttn->click();
        QCOMPARE(boxTitles(), QStringList({"Morvantix error"}));
        QCOMPARE(boxTexts(), QStringList({"Please import a subtitle stream first."}));
    }
};

QTEST_MAIN(TestTrackProbe)
#include "tst_trackprobe.moc"
