// Job assembly: what an accepted job receives (row, folder, script, lists,
// paths, duration, frame rate, saved entries, log line and box), jobs made
// in the same second, a data folder that cannot be written, and queued
// tracks from the main input and an extra file, interleaved, giving correct
// input numbers in two jobs in a row, checked on the outputs of the real
// ffmpeg.
#include "jobcreationfixture.h"

#include "engine/videoargs.h"

#include <QDoubleSpinBox>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

using namespace jobcreation;

namespace {

// initTestCase() fills these three once, and init() opens the window on sourcePath before each
// test row. The clips are shared by the whole run, so a test must not change or delete them; jobs
// write to outputs elsewhere.
QString sourceDir;
QString sourcePath; // AVC 64x48 at 10 fps, AAC stereo 48 kHz, SRT
QString extraPath;  // two MP3 streams, mono, 22050 and 32000 Hz

// A file that cannot be opened reads as a null string, which a caller cannot tell from an empty
// file. A contains() check for expected text fails in both cases.
QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The data tables carry these as int, which needs no metatype declaration, and acceptedJob() casts
// them back for setKind(). SubtitlesOnly and Interpolated keep the encoder the window opens with;
// the other kinds after OnePass pick or adjust one.
enum Kind {
    OnePass,
    Muxing,
    TwoPassHevc,
    TwoPassAvc,
    SubtitlesOnly,
    Interpolated,
};

// The colour of the message of the last user-log line that ends with `text`.
QColor logLineColour(const Morvantix &w, const QString &text)
{
    const QTextDocument *log = w.ui->LogsOutRTxtBox->document();
    // Walking backwards finds the newest matching line first, so an older job's similar message
    // cannot answer for this one. Matching only the end of the line ignores whatever the log puts
    // before the message.
    for (QTextBlock block = log->lastBlock(); block.isValid(); block = block.previous()) {
        if (!block.text().endsWith(text))
            continue;
        QTextCursor at(block);
        // A block's length counts its paragraph separator, so length() - 1 lands just after the
        // last visible character. charFormat() then reports the character before the cursor. A
        // block at position 10 with 5 characters has length 6: the cursor goes to 15 and the
        // format is that of the character at 14, the end of the message.
        at.setPosition(block.position() + block.length() - 1);
        return at.charFormat().foreground().color();
    }
    // An invalid colour equals no valid one, so a missing line fails the caller's comparison.
    return QColor();
}

} // namespace

// Qt Test runs init() and cleanup() around every data row, so each row starts from a newly opened
// fixture and sets its own widgets. The usual path is: set widgets, call addJob(), then compare
// the window's parallel job lists, the files on disk and the recorded message boxes.
class TestJobAssembly : public QObject, private Fixture
{
    Q_OBJECT

    QTemporaryDir sources;

    // Puts the choices into the window's widgets, from which addJob() later builds the job, so it
    // has to run after init() and before addJob(). OnePass changes nothing and so tests the state
    // the window opens in.
    void setKind(Kind kind)
    {
        MainWindowUi *ui = w->ui;
        switch (kind) {
        case OnePass:
            break;
        case Muxing:
            ui->VideoEncDD->setCurrentIndex(6);
            // acceptedJob() expects an .mkv output for every kind. Each encoder has its own
            // container box, so a kind that switches encoder sets the box that belongs to it.
            ui->OutContainerMuxDD->setCurrentText(QStringLiteral(".mkv"));
            break;
        case TwoPassHevc:
            ui->VideoEncDD->setCurrentIndex(1);
            ui->OutContainerx265DD->setCurrentText(QStringLiteral(".mkv"));
            // Two passes are reached with the hardware encoder off and the third encode mode
            // chosen; acceptedJob() confirms this by looking for the first-pass arguments.
            ui->Hardware265CB->setChecked(false);
            ui->EncodeMode265DD->setCurrentIndex(2);
            break;
        case TwoPassAvc:
            ui->Hardware264CB->setChecked(false);
            ui->EncodeMode264DD->setCurrentIndex(2);
            break;
        case SubtitlesOnly:
            ui->SubtitlesCB->setChecked(true);
            ui->SubtitlesDD->setCurrentIndex(0);
            break;
        case Interpolated:
            ui->InterpolationCB->setChecked(true);
            ui->BackendDD->setCurrentIndex(1);
            ui->ToolInterpDD->setCurrentIndex(1);
            ui->OutputFPSNUD->setEnabled(true);
            // A rate with a fraction, unlike the source's 10, shows that the job takes its frame
            // rate from this box and keeps both decimals.
            ui->OutputFPSNUD->setValue(59.94);
            break;
        }
    }

    // A queued audio track copied from stream `stream` of `file`.
    void queueCopiedAudio(const QString &file, int stream, const QString &title,
                          const QString &language)
    {
        // A failed QVERIFY returns from this helper only, and the calling test carries on although
        // it is already marked as failed. Callers therefore check the queue's row count or the
        // resulting job themselves.
        QVERIFY(probeAudioSource(file));
        MainWindowUi *ui = w->ui;
        // With the encoding group off the track is copied, so the output keeps the sample rate and
        // channel count of its source stream. The last test identifies tracks by exactly these.
        ui->EncodingAudioGB->setChecked(false);
        ui->AudioTitleCB->setChecked(true);
        ui->AudioTitleTxtBox->setText(title);
        ui->LangAudioCB->setChecked(true);
        ui->LangAudioDD->setCurrentText(language);
        // A combo box that is not editable ignores setCurrentText() for a text it does not list.
        // Without this check a misspelt language would queue the track with the one selected
        // before.
        QVERIFY(ui->LangAudioDD->currentText() == language);
        queueAudio(file, stream);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(sources.isValid());
        sourceDir = sources.path();
        sourcePath = makeSource(sourceDir + QStringLiteral("/src.mkv"));
        // The order of the rates sets the stream index: stream 0 is 22050 Hz and stream 1 is 32000
        // Hz. The expected values in the last test depend on this order.
        extraPath = makeAudioFile(sourceDir + QStringLiteral("/extra.mka"), {22050, 32000});
        QVERIFY(!sourcePath.isEmpty());
        QVERIFY(!extraPath.isEmpty());
    }

    // If this fails, Qt Test skips the test function for that row, so tests may rely on an open
    // window.
    void init() { QVERIFY(openWithSource(sourcePath)); }
    void cleanup() { close(); }

    void acceptedJob_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("AVC, one pass") << int(OnePass);
        QTest::newRow("Muxing") << int(Muxing);
        QTest::newRow("HEVC, two passes") << int(TwoPassHevc);
        QTest::newRow("AVC, two passes") << int(TwoPassAvc);
        QTest::newRow("subtitles copied, audio off") << int(SubtitlesOnly);
        QTest::newRow("interpolated to 59.94") << int(Interpolated);
    }
    void acceptedJob()
    {
        QFETCH(int, kind);
        setKind(Kind(kind));
        const bool muxing = kind == Muxing;
        addJob();
        QCOMPARE(w->jobCount(), 1);
        QCOMPARE(jobqueue::outOfStep(*w), QString());

        const QString id = w->jobIds->first();
        // The anchors make the whole ID digits, seven or eight of them. The ID also names the
        // job's temporary file, so it has to be usable as a file name.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{7,8}$")).match(id).hasMatch(),
                 qPrintable(id));
        QCOMPARE(jobqueue::column(*w, 1), QStringList{JobWaiting});
        QCOMPARE(jobqueue::column(*w, 2), QStringList{QStringLiteral("0%")});
        QCOMPARE(*w->jobStates, QStringList{JobWaiting});
        QCOMPARE(w->jobInputs->first(), sourcePath);
        QCOMPARE(w->jobOutputs->first(), outputBase() + QStringLiteral(".mkv"));
        QCOMPARE(w->jobTemps->first(),
                 platform::joinPath(platform::tempFolder(), QStringLiteral("\\%1.mkv").arg(id)));
        // Two invalid durations would compare equal, so the next check is needed to show that a
        // real duration was stored.
        QCOMPARE(jobDuration(0), videoDuration());
        QVERIFY(videoDuration().isValid());
        QCOMPARE(jobFrameRate(0),
                 kind == Interpolated ? QStringLiteral("59.94") : QStringLiteral("10"));

        // The folder always, the script unless the video is only copied.
        QVERIFY(QFileInfo(jobFilePath(JobFile::Folder, id)).isDir());
        QCOMPARE(QFileInfo::exists(jobFilePath(JobFile::Script, id)), !muxing);
        const QStringList video = w->jobVideoArgs.first().toStringList();
        QCOMPARE(isCopyJob(video), muxing);
        if (muxing) {
            // A copy job has no script to run: ffmpeg opens the source itself, so the source path
            // must appear among its own arguments.
            QCOMPARE(w->jobVsArgs.first(), QVariant(NoVapourSynth));
            QVERIFY(video.contains(sourcePath));
            QCOMPARE(video.last(), outputBase() + QStringLiteral(".mkv"));
        } else {
            // The stored lists are the two ends of a pipe. The script's frames go out as y4m to
            // standard output, the closing "-", and the video list begins by reading standard
            // input with "-i -".
            const QStringList vs{QStringLiteral("-c"), QStringLiteral("y4m"), jobFilePath(JobFile::Script, id),
                                 QStringLiteral("-")};
            QCOMPARE(w->jobVsArgs.first().toStringList(), vs);
            QVERIFY(readText(jobFilePath(JobFile::Script, id)).contains(QStringLiteral("src.mkv")));
            QCOMPARE(video.mid(0, 3), (QStringList{"-y", "-i", "-"}));
        }
        // The stored list of a two-pass job is its first pass, which discards its picture, so it
        // ends in the null output and not in the output path. HEVC carries the pass number as
        // "pass=1" and AVC as the option "-pass 1".
        switch (kind) {
        case TwoPassHevc:
            QVERIFY(video.join(' ').contains(QStringLiteral("pass=1")));
            QCOMPARE(video.mid(video.size() - 3), (QStringList{"-f", "NULL", "nul"}));
            break;
        case TwoPassAvc:
            QVERIFY(video.join(' ').contains(QStringLiteral("-pass 1")));
            QCOMPARE(video.mid(video.size() - 3), (QStringList{"-f", "NULL", "nul"}));
            break;
        case OnePass:
        case Interpolated:
            QCOMPARE(video.last(), outputBase() + QStringLiteral(".mkv"));
            break;
        // Muxing was checked above. With SubtitlesOnly the output path belongs to the audio list,
        // which reads the temporary video and is checked below.
        default:
            break;
        }

        const QStringList audio = w->jobAudioArgs.first().toStringList();
        if (kind == SubtitlesOnly) {
            // One whole pass: the temporary video, the source's subtitles copied.
            QCOMPARE(audio.mid(0, 3), (QStringList{"-y", "-i", w->jobTemps->first()}));
            QVERIFY(audio.join(' ').contains(QStringLiteral("-c:s copy")));
            QCOMPARE(audio.last(), outputBase() + QStringLiteral(".mkv"));
        } else {
            // With no audio or subtitles to add, this list holds only output options, with no
            // input or output file. Comparing it whole makes any extra argument fail.
            QCOMPARE(audio, (QStringList{"-an", "-metadata:g", "encoding_tool=Morvantix v1.2.3"}));
        }

        QVERIFY(startupwindow::logLines(*w).contains(
            QStringLiteral("Job with ID %1 successfully added to the Job Queue.").arg(id)));
        QCOMPARE(recordedMessageBoxes().size(), 1);
        QCOMPARE(recordedMessageBoxes().first().title, QStringLiteral("Added job"));
        QCOMPARE(recordedMessageBoxes().first().text, QStringLiteral("Added job with ID: ") + id);
    }

    // A source whose probe names no colour property: the script takes
    // BT.709 for each, and the user log says so as warnings naming the job,
    // in order, before the line that adds it.
    void unnamedSourceColoursAreWarned()
    {
        // These replace what opening the source stored, so they must come after init() and before
        // addJob().
        setVideoColorMatrix(QStringLiteral("?"));
        setVideoColorTransfer(QStringLiteral("?"));
        setVideoColorPrimaries(QStringLiteral("?"));
        addJob();
        QCOMPARE(w->jobCount(), 1);
        const QString id = w->jobIds->first();
        const QStringList warnings = {
            QStringLiteral("Warning: Color matrix for source of job %1 is not specified in media info. "
                           "Assuming BT709.")
                .arg(id),
            QStringLiteral("Warning: Color transfer for source of job %1 is not specified in media info. "
                           "Assuming BT709.")
                .arg(id),
            QStringLiteral("Warning: Color primaries for source of job %1 is not specified in media "
                           "info. Assuming BT709.")
                .arg(id)};
        const QStringList lines = startupwindow::logLines(*w);
        QCOMPARE(lines.mid(lines.size() - 4),
                 warnings
                     + QStringList{QStringLiteral("Job with ID %1 successfully added to the Job Queue.")
                                       .arg(id)});
        for (const QString &warning : warnings)
            QCOMPARE(logLineColour(*w, warning), QColor(Qt::darkYellow));
        // The placeholder must be replaced before the script is written, not passed through to it.
        QVERIFY(!readText(jobFilePath(JobFile::Script, id)).contains(QStringLiteral("?")));
    }

    // The box holds a double, and the job stores text: 60 must become "60" with no decimals, while
    // 59.94 keeps its two in acceptedJob().
    void frameRateOfAWholeNumberHasNoFraction()
    {
        setKind(Interpolated);
        w->ui->OutputFPSNUD->setValue(60);
        addJob();
        QCOMPARE(jobFrameRate(0), QStringLiteral("60"));
    }

    // Jobs added within one second keep their own folders, scripts and files.
    void jobsOfTheSameSecondShareNothing()
    {
        // Each with its own output: two queued jobs never write one file.
        for (int i = 0; i < 3; ++i) {
            w->ui->SaveOutTxtBox->setText(outputBase() + QString::number(i));
            addJob();
        }
        QCOMPARE(w->jobCount(), 3);
        QStringList ids = *w->jobIds;
        // ids is a copy, so the window's own list is untouched. Its size stays 3 only if all three
        // IDs differ; the temporary paths are tested the same way.
        ids.removeDuplicates();
        QCOMPARE(ids.size(), 3);
        QStringList temps = *w->jobTemps;
        temps.removeDuplicates();
        QCOMPARE(temps.size(), 3);
        for (const QString &id : std::as_const(ids))
            QVERIFY(QFileInfo::exists(jobFilePath(JobFile::Script, id)));
    }

    void aDataFolderThatCannotBeWrittenAddsNothing()
    {
        // With a plain file at the folder's path, no folder can be created there, whatever rights
        // the account running the test has.
        QVERIFY(QDir(platform::dataFolder()).removeRecursively());
        jobqueue::writeFile(platform::dataFolder()); // a file where the folder belongs
        // Taken after the folder has been replaced, so the comparison at the end covers only what
        // addJob() changes.
        const Snapshot before = snapshot(*w);
        addJob();
        QCOMPARE(recordedMessageBoxes().size(), 1);
        QCOMPARE(recordedMessageBoxes().first().title, QStringLiteral("Morvantix error"));
        QVERIFY(recordedMessageBoxes().first().text.startsWith(
            QStringLiteral("The job could not be added because")));
        QVERIFY(snapshot(*w) == before);
    }

    // A job that names a text the store's file cannot hold (a lone UTF-16
    // surrogate, which an NTFS name can carry), in its output path or in a
    // queued track's title: it is refused with a box naming that text, and
    // nothing of it is added.
    void aTextTheStoreCannotHoldRefusesTheJob_data()
    {
        QTest::addColumn<bool>("inTitle");
        QTest::newRow("the output path") << false;
        QTest::newRow("an audio track's title") << true;
    }
    void aTextTheStoreCannotHoldRefusesTheJob()
    {
        QFETCH(bool, inTitle);
        // U+DC00 is the second half of a surrogate pair. With no first half before it the text is
        // not valid UTF-16 and has no UTF-8 form, though a QString holds it without complaint.
        const QString odd = QStringLiteral("odd-") + QChar(0xdc00);
        QString named;
        if (inTitle) {
            w->ui->AudioCB->setChecked(true);
            w->ui->AudioDD->setCurrentIndex(1);
            queueCopiedAudio(extraPath, 0, odd, QStringLiteral("German (GER)"));
            // The box quotes the whole argument that holds the text, so a title appears as its
            // metadata entry, "title=" included. In the other row it is the full output path, with
            // native separators and the extension added.
            named = QStringLiteral("title=") + odd;
        } else {
            w->ui->SaveOutTxtBox->setText(outputBase() + odd);
            named = QDir::toNativeSeparators(outputBase() + odd + QStringLiteral(".mkv"));
        }
        // Taken after the track is queued, so the track itself does not count as a change. The
        // boxes are cleared for the same reason: the count of one must come from addJob() alone.
        const Snapshot before = snapshot(*w);
        clearRecordedMessageBoxes();
        addJob();
        QCOMPARE(recordedMessageBoxes().size(), 1);
        const MessageBoxRequest box = recordedMessageBoxes().first();
        QCOMPARE(box.title, QStringLiteral("Morvantix error"));
        QVERIFY2(box.text.startsWith(QStringLiteral("The job could not be added because \"") + named),
                 qPrintable(box.text));
        QVERIFY(snapshot(*w) == before);
        QCOMPARE(w->jobCount(), 0);
    }

    // Tracks A, B, A: from the extra file, the main input and the extra file
    // again, and a subtitle from the main input. Both jobs must map every
    // track to its own file and stream, whatever job came first.
    void tracksKeepTheirStreamsInJobsInARow_data()
    {
        QTest::addColumn<bool>("muxingFirst");
        QTest::newRow("muxing, then encoding") << true;
        QTest::newRow("encoding, then muxing") << false;
    }
    void tracksKeepTheirStreamsInJobsInARow()
    {
        QFETCH(bool, muxingFirst);
        MainWindowUi *ui = w->ui;
        ui->AudioCB->setChecked(true);
        ui->AudioDD->setCurrentIndex(1);
        ui->SubtitlesCB->setChecked(true);
        ui->SubtitlesDD->setCurrentIndex(2);
        // The queue order is extra stream 1, source stream 0, extra stream 0. Using the extra file
        // twice, with its streams reversed and the source between, exposes a mapping that numbers
        // inputs by track or takes streams in file order.
        queueCopiedAudio(extraPath, 1, QStringLiteral("One"), QStringLiteral("German (GER)"));
        queueCopiedAudio(sourcePath, 0, QStringLiteral("Two"), QStringLiteral("English (ENG)"));
        queueCopiedAudio(extraPath, 0, QStringLiteral("Three"), QStringLiteral("French (FRE)"));
        ui->SubtitleEncodingGB->setChecked(false);
        ui->SubtitleTitleCB->setChecked(true);
        ui->SubtitleTitleTxtBox->setText(QStringLiteral("Subs"));
        ui->SubtitleLangCB->setChecked(true);
        ui->SubtitleLangDD->setCurrentText(QStringLiteral("Italian (ITA)"));
        queueSubtitle(sourcePath, 0);
        QCOMPARE(ui->AudioQueue->rowCount(), 3);
        QCOMPARE(ui->SubtitleQueue->rowCount(), 1);
        // A copy of the list, not a pointer to it, so that numbers changed by a job would show up
        // in the comparison inside the loop.
        const QStringList inputsAsAdded = *w->audioTrackInputs;

        const QString muxOut = home->path() + QStringLiteral("/out/mux");
        const QString encOut = home->path() + QStringLiteral("/out/enc");
        QVERIFY(QDir().mkpath(home->path() + QStringLiteral("/out")));
        for (int k = 0; k < 2; ++k) {
            // With muxingFirst true, k = 0 muxes and k = 1 encodes; with false it is the other way
            // round. Both jobs come from the same queue, so numbers left shifted by the first
            // would spoil the second.
            const bool muxing = (k == 0) == muxingFirst;
            ui->VideoEncDD->setCurrentIndex(muxing ? 6 : 0);
            ui->OutContainerMuxDD->setCurrentText(QStringLiteral(".mkv"));
            ui->OutContainerx264DD->setCurrentText(QStringLiteral(".mkv"));
            ui->SaveOutTxtBox->setText(muxing ? muxOut : encOut);
            addJob();
            // value(0) gives an empty request when no box was recorded, where first() would
            // require one, so the failure message can be built in either case.
            QVERIFY2(w->jobCount() == k + 1, qPrintable(recordedMessageBoxes().value(0).text));
            // The queue keeps its numbers between jobs.
            QCOMPARE(*w->audioTrackInputs, inputsAsAdded);
        }
        const int muxRow = muxingFirst ? 0 : 1;
        const int encRow = 1 - muxRow;

        // The muxing job numbers its inputs from 0 (extra file, source); the
        // audio pass of the encoded job puts its temporary video first.
        const QString muxArgs = w->jobVideoArgs.at(muxRow).toStringList().join(' ');
        const QString encArgs = w->jobAudioArgs.at(encRow).toStringList().join(' ');
        // The extra file is input 0 and the source input 1. Tracks One, Two and Three thus map to
        // 0:a:1, 1:a:0 and 0:a:0, and the subtitle to 1:s:0. In the encoded job the temporary
        // video takes 0 and each input number rises by one, while stream numbers stay the same.
        for (const QString &map : {"-map 0:a:1", "-map 1:a:0", "-map 0:a:0", "-map 1:s:0"})
            QVERIFY2(muxArgs.contains(map), qPrintable(map + " in " + muxArgs));
        for (const QString &map : {"-map 1:a:1", "-map 2:a:0", "-map 1:a:0", "-map 2:s:0"})
            QVERIFY2(encArgs.contains(map), qPrintable(map + " in " + encArgs));

        // The real ffmpeg: the muxing list as it is; the audio pass after
        // the encode's temporary video has been made.
        const QString muxRun = runStoredList(w->jobVideoArgs.at(muxRow).toStringList());
        // An empty string from runStoredList() is the success case; otherwise the text is shown as
        // the reason for the failure.
        QVERIFY2(muxRun.isEmpty(), qPrintable(muxRun));
        const QString temp = w->jobTemps->at(encRow);
        QDir().mkpath(QFileInfo(temp).path());
        // No encode runs in this test, so a clip of the source's size and frame rate is put where
        // the audio pass expects its input 0.
        QVERIFY(!testenv::makeClip(temp, {probefixture::lavfiVideo("64x48", "10")},
                                   probefixture::x264())
                     .isEmpty());
        const QString encRun = runStoredList(w->jobAudioArgs.at(encRow).toStringList());
        QVERIFY2(encRun.isEmpty(), qPrintable(encRun));

        struct Expected
        {
            const char *title;
            const char *language;
            int sampleRate;
            int channels;
        };
        // In queue order. The three sample rates differ, so a track that took its title from one
        // stream and its sound from another is caught.
        const Expected audio[] = {{"One", "ger", 32000, 1}, {"Two", "eng", 48000, 2}, {"Three", "fre", 22050, 1}};
        for (const QString &output : {muxOut, encOut}) {
            const QJsonArray streams = probeStreams(output + QStringLiteral(".mkv"));
            // One video, three audio and one subtitle stream, in that order. Audio track i is
            // therefore stream i + 1, and the subtitle is stream 4.
            QCOMPARE(streams.size(), 5);
            QCOMPARE(streams.at(0).toObject().value("codec_type").toString(), QStringLiteral("video"));
            for (int i = 0; i < 3; ++i) {
                const QJsonObject s = streams.at(i + 1).toObject();
                const QJsonObject tags = s.value("tags").toObject();
                QCOMPARE(s.value("codec_type").toString(), QStringLiteral("audio"));
                QCOMPARE(tags.value("title").toString(), QString::fromLatin1(audio[i].title));
                QCOMPARE(tags.value("language").toString().toLower(),
                         QString::fromLatin1(audio[i].language));
                // ffprobe's JSON gives sample_rate as a string and channels as a number, hence the
                // two ways of reading them.
                QCOMPARE(s.value("sample_rate").toString().toInt(), audio[i].sampleRate);
                QCOMPARE(s.value("channels").toInt(), audio[i].channels);
            }
            const QJsonObject sub = streams.at(4).toObject();
            QCOMPARE(sub.value("codec_type").toString(), QStringLiteral("subtitle"));
            QCOMPARE(sub.value("tags").toObject().value("title").toString(), QStringLiteral("Subs"));
            QCOMPARE(sub.value("tags").toObject().value("language").toString().toLower(),
                     QStringLiteral("ita"));
        }
    }
};

// Supplies main() with the application object that the widgets need. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestJobAssembly)
#include "tst_jobassembly.moc"
