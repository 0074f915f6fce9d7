// Batch folders: the folder's files probed one after another with the real
// ffprobe, non-videos skipped, one description kept per video, the size
// boxes, and the folders that are refused.
#include "probefixture.h"

#include "engine/stores.h"

#include <QCheckBox>
#include <QHash>
#include <QLineEdit>
#include <QSpinBox>

#include <memory>
#include <vector>

using namespace probefixture;

namespace {

// Shared by two refusals: the one made on the number of files in the folder and the one made after
// probing leaves fewer than two videos. The box title tells them apart, not this text.
const QString kTooFew = QStringLiteral("The selected source directory must have more than 1 video file.");

// The text ends with a newline, and the tests compare whole strings, so it must stay.
QString notAVideo(const QString &path)
{
    return QStringLiteral("The input file (%1) is not a video. Skipping...\n")
        .arg(QDir::toNativeSeparators(path));
}

// The window keeps its batch paths with native separators, while QDir::filePath joins with "/", so
// expected paths are converted before they are compared.
QStringList native(const QStringList &paths)
{
    QStringList out;
    for (const QString &p : paths)
        out << QDir::toNativeSeparators(p);
    return out;
}

} // namespace

// The source clips are encoded once and shared by every test; each test copies what it needs into
// its own folder, loads that folder into a new window, waits for the probes and then compares the
// batch stores, the boxes and the widgets.
class TestBatchProbe : public QObject
{
    Q_OBJECT

    QTemporaryDir clipDir;
    QString medium; // 960x540 at 12 fps
    QString small;  // 640x360 at 10 fps
    QString tiny;   // 480x270 at 8 fps
    // A bare H.264 stream without a container, so no duration is stored in it;
    // unknownDurationStaysInTheBatch depends on that.
    QString rawVideo;
    QString twoVideo;   // two video streams
    QString withSound;  // 640x360 at 10 fps with an AAC tone
    QString soundFirst; // the same with the tone as its first stream
    startupwindow::Fixture fixture;

    // The fixture owns the window, so the pointer is good only between init() and cleanup() of one
    // test and must not be kept.
    Morvantix *w() const { return fixture.window.get(); }

    // A fresh folder holding copies of the given files under the given names.
    QString folderWith(const QList<QPair<QString, QString>> &files)
    {
        // The counter runs on across all tests, as they share clipDir: the folders become "batch
        // 1", "batch 2" and so on, and files of an earlier test never turn up in a later one.
        static int count = 0;
        const QString folder = QDir(clipDir.path()).filePath(QStringLiteral("batch %1").arg(++count));
        QDir().mkpath(folder);
        for (const auto &[name, source] : files) {
            const QString target = QDir(folder).filePath(name);
            // An empty source asks for a text file, whatever ending the name has, so a ".mkv" that
            // holds no video can be made too.
            if (source.isEmpty())
                writeFile(target, "plain text, not a video\n");
            else
                QFile::copy(source, target);
        }
        return folder;
    }

    QString in(const QString &folder, const QString &name) const
    {
        return QDir::toNativeSeparators(QDir(folder).filePath(name));
    }

    // Loading only starts the probes; the results arrive through the event loop, so the stores may
    // be read only after the wait. A failed QVERIFY returns from this helper, not from the test
    // that called it.
    void probeFolder(const QString &folder)
    {
        w()->loadBatchFolder(QDir::toNativeSeparators(folder), probeToolPath());
        QVERIFY(waitForProbes(w()));
    }

    // One string per stored file, such as "640x360@10", so a single comparison covers the number
    // of entries, their order and their values.
    QStringList storeSizes() const
    {
        QStringList sizes;
        for (int i = 0; i < batchCount(); ++i)
            sizes << QStringLiteral("%1x%2@%3").arg(batchWidth(i)).arg(batchHeight(i)).arg(batchFrameRate(i));
        return sizes;
    }

private slots:
    // Runs once before the tests. If a check fails here, QTest runs none of the test functions, so
    // they can take the clips for granted.
    void initTestCase()
    {
        QVERIFY(clipDir.isValid());
        stageProbeTool();
        const QDir d(clipDir.path());
        medium = makeVideo(d.filePath("medium.mkv"), "960x540", "12");
        small = makeVideo(d.filePath("small.mkv"), "640x360", "10");
        tiny = makeVideo(d.filePath("tiny.mkv"), "480x270", "8");
        rawVideo = testenv::makeClip(d.filePath("raw.h264"), {lavfiVideo("64x48", "25")},
                                     x264() + QStringList{"-f", "h264"});
        // Without the two -map options ffmpeg would pick just one video stream from the inputs.
        // Their order makes 80x60 the first stream and 32x24 the second.
        twoVideo = testenv::makeClip(d.filePath("two.mkv"),
                                     {lavfiVideo("80x60", "25"), lavfiVideo("32x24", "25")},
                                     x264() + QStringList{"-map", "0:v", "-map", "1:v"});
        withSound = testenv::makeClip(d.filePath("sound.mkv"), {lavfiVideo("640x360", "10"), lavfiTone(440, 48000, "stereo")},
                                      x264() + QStringList{"-c:a", "aac"});
        soundFirst = testenv::makeClip(d.filePath("sound first.mkv"),
                                       {lavfiTone(440, 48000, "stereo"), lavfiVideo("640x360", "10")},
                                       x264() + QStringList{"-c:a", "aac"});
        for (const QString &c : {medium, small, tiny, rawVideo, twoVideo, withSound, soundFirst})
            QVERIFY2(!c.isEmpty(), "ffmpeg could not make a test clip");
    }

    // QTest calls init() and cleanup() around each test function and also around each data row, so
    // no row sees the widgets or stores left by the row before.
    void init() { fixture.setUp(); }
    void cleanup() { fixture.tearDown(); }

    void threeClipsInOrder()
    {
        // The sizes go up and then down, so neither the largest nor the last file can be mistaken
        // for the first when the size boxes are checked below.
        const QString folder = folderWith({{"a small.mkv", small}, {"b medium.mkv", medium}, {"c tiny.mkv", tiny}});
        // Which file each probe run was given, in the order the runs start.
        QStringList probed;
        const QProcess *last = nullptr;
        // Looks at the loader's current process and notes its last argument, the probed file, when
        // the process is not the one seen the time before. Calling it repeatedly during one run
        // therefore adds nothing.
        const auto recordRun = [&] {
            const QProcess *run = w()->loader->probeProcess;
            if (run && run != last)
                probed << run->arguments().last();
            // Null is stored as well: after a gap without a process, the next one counts as new
            // even if it is allocated at the address of the old one.
            last = run;
        };
        connect(w()->loader, &FFLoader::setBatchInfo, this, recordRun);
        w()->loadBatchFolder(QDir::toNativeSeparators(folder), probeToolPath());
        // Catches the run that loadBatchFolder has already started, without waiting for a signal.
        // If the signal has recorded it by now, the comparison with last keeps it from being
        // listed twice.
        recordRun();
        QVERIFY(waitForProbes(w()));

        const QStringList files = {in(folder, "a small.mkv"), in(folder, "b medium.mkv"),
                                   in(folder, "c tiny.mkv")};
        // An exact match means one probe per file: a second run on the same file or a different
        // order would fail here.
        QCOMPARE(probed, files);
        QCOMPARE(*w()->batchFiles, files);
        QCOMPARE(storeSizes(), QStringList({"640x360@10", "960x540@12", "480x270@8"}));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(batchCodec(i), QStringLiteral("h264"));
            QCOMPARE(batchDuration(i), QTime(0, 0, 1));
        }
        QVERIFY(recordedMessageBoxes().isEmpty());
        QCOMPARE(w()->ui->SelectInTxtBox->text(), QDir::toNativeSeparators(folder));
        // QStringList(9, "<batch>") is a list of nine equal strings: every label shows the
        // placeholder instead of the values of one file.
        QCOMPARE(videoInfoLabels(*w()), QStringList(9, "<batch>"));
        QCOMPARE(audioInfoLabels(*w()), QStringList(4, "<batch>"));
        // The second file is larger than the first: the boxes take the
        // first's size; the smaller third file changes nothing.
        QCOMPARE(w()->ui->WidthNUD->value(), 640);
        QCOMPARE(w()->ui->HeightNUD->value(), 360);
        // The upper limits come from the first file too: they stay at 640 and 360 although the
        // second file is 960x540.
        QCOMPARE(w()->ui->OutWidthNUD->maximum(), 640);
        QCOMPARE(w()->ui->OutHeightNUD->maximum(), 360);
        QCOMPARE(w()->ui->EksNUD->maximum(), 640);
        QCOMPARE(w()->ui->WhyNUD->maximum(), 360);
        QVERIFY(w()->ui->ChaptersCB->isChecked());
    }

    // The text file sits between videos, which shows that probing goes on after a skip and that
    // the skipped file leaves no gap: entry 1 of the stores is 3.mkv, not an empty place.
    void nonVideoIsSkipped()
    {
        // clang-format off
        const QString folder = folderWith({{"1.mkv", small}, {"2 notes.txt", QString()},
                                           {"3.mkv", medium}, {"4.mkv", tiny}});
        // clang-format on
        probeFolder(folder);
        QCOMPARE(boxTitles(), QStringList({"Import file error"}));
        QCOMPARE(boxTexts(), QStringList({notAVideo(in(folder, "2 notes.txt"))}));
        QCOMPARE(*w()->batchFiles, QStringList({in(folder, "1.mkv"), in(folder, "3.mkv"), in(folder, "4.mkv")}));
        QCOMPARE(storeSizes(), QStringList({"640x360@10", "960x540@12", "480x270@8"}));
        QCOMPARE(videoInfoLabels(*w()), QStringList(9, "<batch>"));
    }

    void refusedFolders_data()
    {
        QTest::addColumn<QStringList>("names"); // "" sources make text files
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("texts");
        // clang-format off
        QTest::newRow("no files") << QStringList{} << QStringList{"Input directory error"} << QStringList{"The selected source directory does not contain any files."};
        QTest::newRow("one file") << QStringList{"only.mkv"} << QStringList{"Input directory error"} << QStringList{kTooFew};
        // From here on the folders hold two files, so they get past the file count and are probed.
        // Each text file brings its own "Import file error" box, and the refusal follows as "Input
        // error" instead of "Input directory error".
        QTest::newRow("one video, text last") << QStringList{"a.mkv", "z.txt"} << QStringList{"Import file error", "Input error"} << QStringList{notAVideo("z.txt"), kTooFew};
        QTest::newRow("one video, text first") << QStringList{"a.txt", "b.mkv"} << QStringList{"Import file error", "Input error"} << QStringList{notAVideo("a.txt"), kTooFew};
        QTest::newRow("no videos") << QStringList{"a.txt", "b.txt"} << QStringList{"Import file error", "Import file error", "Input error"} << QStringList{notAVideo("a.txt"), notAVideo("b.txt"), kTooFew};
        // clang-format on
    }
    void refusedFolders()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, texts);
        QList<QPair<QString, QString>> files;
        for (const QString &name : names)
            files << qMakePair(name, name.endsWith(".mkv") ? small : QString());
        const QString folder = folderWith(files);
        // The skip messages name the file with its folder.
        for (QString &t : texts) {
            // The rows hold bare names, since the folder does not exist yet when they are built.
            // The prefix is 16 characters long: in "The input file (z.txt) is" the closing bracket
            // is at 21, so mid(16, 5) gives "z.txt". The names in the rows must not contain a
            // closing bracket themselves.
            if (t.startsWith("The input file ("))
                t = notAVideo(in(folder, t.mid(16, t.indexOf(')') - 16)));
        }
        // A subfolder with videos is not part of the batch.
        QDir(folder).mkdir("sub");
        // These two videos would make a valid batch by themselves, so if subfolders were searched,
        // none of the rows would be refused. For the row without files, the folder is not empty
        // but still counts as having no files.
        QFile::copy(small, QDir(folder).filePath("sub/x.mkv"));
        QFile::copy(medium, QDir(folder).filePath("sub/y.mkv"));

        probeFolder(folder);
        QCOMPARE(boxTitles(), titles);
        QCOMPARE(boxTexts(), texts);
        QVERIFY(w()->ui->SelectInTxtBox->text().isEmpty());
        // No probe process may remain after a refusal, whether it came before probing or after it.
        QVERIFY(!w()->loader->probeProcess);
    }

    // Files whose names are not text (bytes of an old archive's names):
    // one box names them as they read and says that renaming helps; they
    // leave the batch and the other files make it as before.
    void unreadableNamesLeaveTheBatch_data()
    {
        QTest::addColumn<QStringList>("good");
        // The names are kept as raw bytes because a QString could not carry the invalid ones
        // through to the file system unchanged.
        QTest::addColumn<QList<QByteArray>>("unreadable");
        QTest::addColumn<bool>("refused");
        // clang-format off
        QTest::newRow("beside two good files") << QStringList{"a.mkv", "b.mkv"} << QList<QByteArray>{"caf\xe9 \xff.mkv"} << false;
        QTest::newRow("two beside two good files") << QStringList{"a.mkv", "z.mkv"} << QList<QByteArray>{"\xffb.mkv", "c\xe9.mkv"} << false;
        // The folder holds two files, but the unreadable one does not count, which leaves one and
        // so a refusal.
        QTest::newRow("beside one good file") << QStringList{"a.mkv"} << QList<QByteArray>{"caf\xe9 \xff.mkv"} << true;
        QTest::newRow("no good file") << QStringList{} << QList<QByteArray>{"\xe9a.mkv", "\xe9b.mkv"} << true;
        // The leading dot hides the file, so no box mentions it and the two good files load
        // without a message.
        QTest::newRow("a hidden one is left out") << QStringList{"a.mkv", "b.mkv"} << QList<QByteArray>{".caf\xe9.mkv"} << false;
        // clang-format on
    }
    void unreadableNamesLeaveTheBatch()
    {
        QFETCH(QStringList, good);
        QFETCH(QList<QByteArray>, unreadable);
        QFETCH(bool, refused);
        QList<QPair<QString, QString>> files;
        for (const QString &name : good)
            files << qMakePair(name, small);
        const QString folder = folderWith(files);
        // Holds the copies until the test ends, so they outlive the probing and the comparisons.
        std::vector<std::unique_ptr<BytesNamedCopy>> copies;
        QStringList named; // as the box names them
        for (const QByteArray &name : unreadable) {
            // The path is put together as bytes: the folder is encoded first, then the raw name is
            // added, so the name is never converted to text.
            copies.push_back(std::make_unique<BytesNamedCopy>(small, QFile::encodeName(folder) + '/' + name));
            QVERIFY(copies.back()->ok());
            if (!name.startsWith('.'))
                named << copies.back()->readPath();
        }
        // The box is expected to list the names sorted without regard to case, not in the order of
        // the row.
        named.sort(Qt::CaseInsensitive);
        probeFolder(folder);

        QStringList texts;
        // Shared by the singular and the plural text, each of which finishes the sentence. All
        // places are filled by one arg call, so a percent sign in a file name would not be taken
        // for a place to fill.
        const QString cause = QStringLiteral("the characters shown as \"\uFFFD\" are bytes that are not UTF-8 text, so Morvantix cannot open");
        if (named.size() == 1)
            texts << QStringLiteral("The name of the file (%1) in the selected source directory cannot be read: %2 the file "
                                    "by its name and leaves it out of the batch. Rename the file, then choose the folder "
                                    "again.")
                         .arg(named.first(), cause);
        else if (named.size() > 1)
            texts << QStringLiteral("The names of %1 files in the selected source directory cannot be read: %2 these files "
                                    "by their names and leaves them out of the batch. Rename the files, then choose the "
                                    "folder again.\n\n%3")
                         .arg(QString::number(named.size()), cause, named.join('\n'));
        // The box about the names comes first and the refusal second; both appear in the same
        // load.
        if (refused)
            texts << kTooFew;
        QCOMPARE(boxTexts(), texts);
        if (!texts.isEmpty())
            QCOMPARE(boxTitles().first(), QStringLiteral("Import file error"));
        if (refused) {
            // This title, not "Input error", belongs to the refusal made on the file count: the
            // unreadable names are taken out before that count.
            QCOMPARE(boxTitles().last(), QStringLiteral("Input directory error"));
            QVERIFY(w()->ui->SelectInTxtBox->text().isEmpty());
            return;
        }
        QStringList paths;
        for (const QString &name : good)
            paths << in(folder, name);
        QCOMPARE(*w()->batchFiles, paths);
        QCOMPARE(batchCount(), int(good.size()));
        QCOMPARE(w()->ui->SelectInTxtBox->text(), QDir::toNativeSeparators(folder));
    }

    // The hidden file is a real video of another size, so only its name can keep it out, and it
    // would show in the count if it got in.
    void hiddenFilesAreLeftOut()
    {
        const QString folder = folderWith({{"a.mkv", small}, {".hidden.mkv", medium}, {"b.mkv", tiny}});
        probeFolder(folder);
        QCOMPARE(*w()->batchFiles, QStringList({in(folder, "a.mkv"), in(folder, "b.mkv")}));
        QCOMPARE(batchCount(), 2);
    }

    void unknownDurationStaysInTheBatch()
    {
        const QString folder = folderWith({{"a.mkv", small}, {"b.h264", rawVideo}});
        probeFolder(folder);
        const QString b = in(folder, "b.h264");
        QCOMPARE(boxTitles(), QStringList({"Input error"}));
        // clang-format off
        QCOMPARE(boxTexts(), QStringList({QStringLiteral(
            "Morvantix was unable to find the duration for the input (%1). As a result, some "
            "encoding progress info will be unavailable for the associated job.").arg(b)}));
        // The log carries its own wording of the warning, apart from the box, so both texts have
        // to be kept in step with the program.
        QVERIFY(startupwindow::logLines(*w()).contains(QStringLiteral(
            "Warning: the source file (%1) duration could not be found. Some encoding progress "
            "info will be unavailable for the associated job.").arg(b)));
        // clang-format on
        QCOMPARE(w()->batchFiles->size(), 2);
        QCOMPARE(batchCount(), 2);
        // An invalid QTime stands for the unknown duration. The entry still exists, so the stores
        // keep the same indexes as batchFiles.
        QVERIFY(!batchDuration(1).isValid());
        QVERIFY(batchDuration(0).isValid());
    }

    void fileWithTwoVideoStreams()
    {
        // The file is described by its first video stream, and the files
        // after it are still taken.
        const QString folder = folderWith({{"a.mkv", small}, {"b.mkv", twoVideo}, {"c.mkv", tiny}});
        probeFolder(folder);
        QVERIFY2(recordedMessageBoxes().isEmpty(), qPrintable(boxTexts().join('|')));
        QCOMPARE(w()->batchFiles->size(), 3);
        // The middle entry is 80x60, not 32x24, and there are three entries, not four: the second
        // stream adds none of its own.
        QCOMPARE(storeSizes(), QStringList({"640x360@10", "80x60@25", "480x270@8"}));
    }

    // The second folder is loaded with no wait in between, while the first is still being probed.
    // 640x360 occurs only in the first folder, so a late result from it would show up in the
    // stores.
    void newFolderWhileProbing()
    {
        const QString first = folderWith({{"a.mkv", small}, {"b.mkv", medium}, {"c.mkv", tiny}});
        const QString second = folderWith({{"x.mkv", tiny}, {"y.mkv", medium}});
        w()->loadBatchFolder(QDir::toNativeSeparators(first), probeToolPath());
        probeFolder(second);
        QCOMPARE(*w()->batchFiles, native({QDir(second).filePath("x.mkv"), QDir(second).filePath("y.mkv")}));
        QCOMPARE(storeSizes(), QStringList({"480x270@8", "960x540@12"}));
        QVERIFY(recordedMessageBoxes().isEmpty());
        QCOMPARE(w()->ui->SelectInTxtBox->text(), QDir::toNativeSeparators(second));
    }

    // The audio switch after a batch, in a fresh window (audio off) and after a single source with audio turned it on: on when
    // every file has audio, disabled by a file without; the batch leaves
    // the single source's audio store empty.
    void audioFollowsTheFiles_data()
    {
        QTest::addColumn<QStringList>("files"); // "sound", "first" (audio before video), "silent", "text"
        QTest::addColumn<bool>("audioBefore");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("checked");
        // clang-format off
        QTest::newRow("every file with sound, fresh window") << QStringList{"sound", "sound", "first"} << false << true << true;
        // The text file is skipped and has no say in the audio switch; only the two videos decide.
        QTest::newRow("every video with sound beside a text file") << QStringList{"sound", "text", "sound"} << false << true << true;
        QTest::newRow("every file with sound, audio on before") << QStringList{"sound", "sound"} << true << true << true;
        QTest::newRow("a silent file, fresh window") << QStringList{"sound", "silent"} << false << false << false;
        // Enabled and checked are separate: a silent file disables the switch but leaves its check
        // mark as it was, so here it ends up disabled and still checked.
        QTest::newRow("a silent file, audio on before") << QStringList{"silent", "sound", "sound"} << true << false << true;
        QTest::newRow("no file with sound, audio on before") << QStringList{"silent", "silent"} << true << false << true;
        // clang-format on
    }
    void audioFollowsTheFiles()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, audioBefore);
        QFETCH(bool, enabled);
        QFETCH(bool, checked);
        if (audioBefore) {
            // A single source with sound turns the switch on and fills the audio store, which
            // gives the batch something to clear.
            w()->loadInputFile(withSound, probeToolPath());
            QVERIFY(waitForProbes(w()));
            QVERIFY(w()->ui->AudioCB->isEnabled() && w()->ui->AudioCB->isChecked());
        } else {
            QVERIFY(!w()->ui->AudioCB->isChecked());
        }
        w()->ui->BatchCB->setChecked(true);
        const QHash<QString, QString> clips{{"sound", withSound}, {"first", soundFirst}, {"silent", small}, {"text", QString()}};
        QList<QPair<QString, QString>> named;
        // The index keeps the names apart when a clip is used twice, as in "0 sound.mkv" and "1
        // sound.mkv"; QFile::copy does not overwrite, so equal names would lose a file. The text
        // file is named ".mkv" as well, so its ending does not give it away.
        for (int i = 0; i < files.size(); ++i)
            named << qMakePair(QStringLiteral("%1 %2.mkv").arg(i).arg(files[i]), clips.value(files[i]));
        clearRecordedMessageBoxes();
        probeFolder(folderWith(named));
        // Text files are taken off the expected count: "sound", "text", "sound" gives 3 - 1 = 2
        // entries.
        QCOMPARE(batchCount(), int(files.size() - files.count("text")));
        QCOMPARE(w()->ui->AudioCB->isEnabled(), enabled);
        QCOMPARE(w()->ui->AudioCB->isChecked(), checked);
        QCOMPARE(audioStreamCount(), 0);
    }

    void batchResetsTheSource()
    {
        // A described main input and queued tracks go when a folder is chosen.
        w()->loadInputFile(small, probeToolPath());
        QVERIFY(waitForProbes(w()));
        // The row and the RPU path are set directly on the widgets, as the clip itself has
        // neither; they only need to be there so that their removal can be seen.
        w()->ui->AudioQueue->setRowCount(1);
        w()->ui->RpuTxtBox->setText("x.rpu");
        const QString folder = folderWith({{"a.mkv", small}, {"b.mkv", tiny}});
        probeFolder(folder);
        // Width 0 and codec "?" are what the single source's store reads when it describes no
        // file; the batch keeps its values in stores of its own.
        QCOMPARE(videoWidth(), 0);
        QCOMPARE(videoCodec(), QStringLiteral("?"));
        QCOMPARE(w()->ui->AudioQueue->rowCount(), 0);
        QVERIFY(w()->ui->RpuTxtBox->text().isEmpty());
        QVERIFY(!w()->ui->AudioTrackDD->isEnabled());
        QCOMPARE(w()->ui->SelectedSubtitleDD->count(), 0);
    }
};

// The Q_OBJECT class is defined in this source file and not in a header, so its moc code has to be
// included after it.
QTEST_MAIN(TestBatchProbe)
#include "tst_batchprobe.moc"
