// What an encoder run of a queued job starts, and what becomes of its writes
// that fail, through the window, the tool worker, the real ffmpeg and the
// vspipe stand-in: live preview frames that cannot be written never end or
// fail the encode, and the user log says why the preview shows none; the
// disks that fill up are named in the failure report; a failure box does not
// send the user to a process log that could not be written; the process log
// shows each command as it was started; a tool's message of a known failure
// gives its own report.
#include "filleddisk.h"
#include "queuerunfixture.h"

#include "app/links.h"
#include "app/preview.h"
#include "engine/errorscan.h"
#include "queue/jobrun.h"
#include "queue/queuerun.h"

#include <map>
#include <memory>
#include <vector>

using namespace queuerunfixture;

namespace {

// The lines of a process log that start with `head`, without it.
QStringList linesAfter(const QString &log, const QString &head)
{
    QStringList found;
    for (const QString &line : log.split(QLatin1Char('\n'))) {
        if (line.startsWith(head))
            found << line.mid(head.size());
    }
    return found;
}

// A command as the process log writes it: the program, then its arguments,
// joined with single blanks.
QString commandText(const QString &program, const QStringList &arguments)
{
    return (QStringList{program} + arguments).join(QLatin1Char(' '));
}

} // namespace

class TestEncoderRun : public QObject
{
    Q_OBJECT

    Fixture f;

private slots:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    // The live preview's frames cannot be written: their disk (the data
    // folder's) is full while the output goes to another, the preview folder
    // refuses new files, or a file stands where the folder goes. The frames
    // end there; the encode goes on and the job finishes with its whole
    // output, without a failure box, and one user-log line says why the
    // preview shows no frame.
    void previewFramesThatCannotBeWritten_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("why");
        // clang-format off
        QTest::newRow("the data folder's disk is full")       << "full"      << "its disk is full";
        QTest::newRow("the preview folder is read-only")      << "read-only" << "the folder cannot be written";
        QTest::newRow("a file where the preview folder goes") << "blocked"   << "a file stands in the folder's place";
        // clang-format on
    }
    void previewFramesThatCannotBeWritten()
    {
        QFETCH(QString, store);
        QFETCH(QString, why);
        Morvantix &w = *f.window;
        w.ui->EnablePreviewCB->setChecked(true);
        w.ui->ErrorMessageCB->setChecked(true);
        const QString source = makeSource(f.media + "/src.mkv", true, 3);
        JobShape shape;
        shape.duration = QTime(0, 0, 3);
        std::unique_ptr<testenv::FilledDisk> disk;
        if (store == "full") {
            // The job's folder and script are written at "Add job", before
            // the disk fills up.
            disk = std::make_unique<testenv::FilledDisk>(platform::dataFolder());
            if (!disk->mounted())
                QSKIP(qPrintable("no disk of its own for the data folder: " + disk->why()));
        }
        const QString id = addJob(w, source, f.media + "/out", shape);
        std::unique_ptr<testenv::ReadOnlyFolder> locked;
        if (store == "full") {
            QVERIFY(disk->fill());
        } else if (store == "read-only") {
            QVERIFY(QDir().mkpath(queuerun::previewFolder()));
            locked = std::make_unique<testenv::ReadOnlyFolder>(queuerun::previewFolder());
            QVERIFY(locked->isLocked());
        } else {
            QFile blocker(queuerun::previewFolder());
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }

        QVERIFY(runQueue(w));
        QCOMPARE(statuses(w), QStringList{JobFinished});
        QCOMPARE(f.hooks->boxTexts(), QStringList{"No more jobs to process."});
        const Probe out = probe(f.media + "/out.mkv");
        QCOMPARE(out.streams, (QStringList{"video:h264", "audio:flac"}));
        QVERIFY2(out.duration > 2.9, qPrintable(QString::number(out.duration)));
        QCOMPARE(startupwindow::logLines(w).filter("preview frames"),
                 QStringList{"The live preview frames of job " + id + " cannot be written to \""
                             + queuerun::previewFolder() + "\" (" + why
                             + "): the encode goes on without preview frames."});
        // No frame was written where none could be.
        if (store == "blocked")
            QVERIFY(QFileInfo(queuerun::previewFolder()).isFile());
        else
            QCOMPARE(QDir(queuerun::previewFolder()).entryList({"*.jpg"}, QDir::Files), QStringList());
    }

    // The frames reach the preview folder whatever the name of the user's
    // home (the data folder is inside it): ffmpeg is given the folder's name
    // as it is, not a pattern or a list of outputs made from it.
    void previewFramesInAFolderOfAnyName_data()
    {
        QTest::addColumn<QString>("home");
        QTest::newRow("blanks and quotes") << " Jo's \"home\" ";
        QTest::newRow("brackets and a bar") << "[a]|b";
        QTest::newRow("a percent sign") << "100%d %s";
        QTest::newRow("a backslash and a colon") << "c:\\users";
    }
    void previewFramesInAFolderOfAnyName()
    {
        QFETCH(QString, home);
        const QString path = f.home->path() + "/" + home;
        QVERIFY(QDir().mkpath(path));
        const QByteArray own = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(path));
        const QString pattern = queuerun::previewFramePattern();
        const QString folder = queuerun::previewFolder();
        qputenv("HOME", own);
        QVERIFY(folder.startsWith(path));
        QVERIFY(QDir().mkpath(folder));
        QString log;
        QVERIFY2(testenv::runFfmpeg(QStringList{"-f", "lavfi", "-i",
                                                "testsrc2=size=320x180:rate=25:duration=3", "-f",
                                                "null", "-"}
                                        + queuerun::previewOutputArgs(pattern),
                                    &log),
                 qPrintable(log));
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
                 (QStringList{"1.jpg", "2.jpg", "3.jpg"}));
    }

    // A write of the job's tools fails for want of room: the report names
    // only the disks that are full, each with what of the job lies on it
    // (the data folder included), and says where Reset is. A first pass
    // whose statistics cannot be written (x264 says so in its own words, in
    // the job folder of the data folder) is such a failure too. (A job whose
    // video is muxed afterwards writes it to the temporary folder first.)
    void aFullDiskIsNamed_data()
    {
        QTest::addColumn<QStringList>("folders"); // below the home, each a disk of its own
        QTest::addColumn<QString>("outputIn");    // the output's folder, below the home
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("audio");
        QTest::addColumn<QString>("full"); // {0}, {1}: the disks' roots
        const QString local = "/AppData/Local";
        const QString temp = "/AppData/Local/Temp";
        const QString media = "/media";
        // clang-format off
        QTest::newRow("the output's disk")
            << QStringList{"/media/full"} << "/media/full" << int(Kind::OnePass) << false
            << "disk of the output file is full ({0})";
        QTest::newRow("the temporary folder's disk")
            << QStringList{temp}          << media         << int(Kind::OnePass) << true
            << "disk of the temporary folder is full ({0})";
        QTest::newRow("one disk for the temporary and the data folder")
            << QStringList{local}         << media         << int(Kind::OnePass) << true
            << "disk of the temporary folder and the data folder is full ({0})";
        QTest::newRow("x264's first-pass statistics on the data folder's disk")
            << QStringList{local}         << media         << int(Kind::TwoPass) << false
            << "disk of the temporary folder and the data folder is full ({0})";
        QTest::newRow("the output's and the temporary folder's disks")
            << QStringList{"/media/full", temp} << "/media/full" << int(Kind::OnePass) << true
            << "disks of the output file and of the temporary folder are full ({0}, which holds the "
               "output file; {1}, which holds the temporary folder)";
        // clang-format on
    }
    void aFullDiskIsNamed()
    {
        QFETCH(QStringList, folders);
        QFETCH(QString, outputIn);
        QFETCH(int, kind);
        QFETCH(bool, audio);
        QFETCH(QString, full);
        Morvantix &w = *f.window;
        w.ui->ErrorMessageCB->setChecked(true);
        const QString source = makeSource(f.media + "/src.mkv", audio, 2);
        std::vector<std::unique_ptr<testenv::FilledDisk>> disks;
        for (int i = 0; i < folders.size(); ++i) {
            const QString mounted = f.home->path() + folders.at(i);
            disks.push_back(std::make_unique<testenv::FilledDisk>(mounted));
            if (!disks.back()->mounted())
                QSKIP(qPrintable("no disk of its own: " + disks.back()->why()));
            full.replace(QStringLiteral("{%1}").arg(i), QDir(mounted).canonicalPath());
        }
        JobShape shape;
        shape.kind = Kind(kind);
        shape.audio = audio;
        shape.duration = QTime(0, 0, 2);
        const QString id = addJob(w, source, f.home->path() + outputIn + "/out", shape);
        for (const auto &disk : disks)
            QVERIFY(disk->fill());

        QVERIFY(runQueue(w));
        QCOMPARE(statuses(w), QStringList{JobFailed});
        QCOMPARE(startupwindow::logLines(w).filter("No space left on device"),
                 QStringList{"Error: Job " + id + " failed. No space left on device: the " + full + "."});
        const QString box = "No space left on device.\nThe " + full + ". Free some space on "
                            + (folders.size() == 1 ? "it" : "them")
                            + ", then reset the job (right-click it in the Jobs tab, Reset).";
        QVERIFY2(f.hooks->boxTexts().contains(box), qPrintable(f.hooks->boxTexts().join(" / ")));
    }

    // A run fails while the disk of the data folder, where the job's process
    // log lies, is full: the box says that the log could not be written and
    // offers no Open button, instead of sending the user to an empty file.
    void aFailureWhoseProcessLogIsLost()
    {
        Morvantix &w = *f.window;
        const QString source = makeSource(f.media + "/src.mkv", false, 2);
        testenv::FilledDisk disk(platform::dataFolder());
        if (!disk.mounted())
            QSKIP(qPrintable("no disk of its own for the data folder: " + disk.why()));
        JobShape shape;
        shape.audio = false;
        shape.duration = QTime(0, 0, 2);
        const QString id = addJob(w, source, f.media + "/out", shape);
        QVERIFY(disk.fill());
        qputenv("MORVANTIX_VSPIPE_FAIL", "1");
        const bool ended = runQueue(w);
        qunsetenv("MORVANTIX_VSPIPE_FAIL");
        QVERIFY(ended);

        QCOMPARE(statuses(w), QStringList{JobFailed});
        const QString box = "Video encoding failed. The job's process log \""
                            + jobFilePath(JobFile::ProcessLog, id)
                            + "\" could not be written whole (No space left on device), so it does "
                              "not show what happened.";
        QVERIFY2(f.hooks->boxTexts().contains(box), qPrintable(f.hooks->boxTexts().join(" / ")));
        for (const MessageBoxRequest &request : recordedMessageBoxes()) {
            if (request.text == box)
                QCOMPARE(request.buttons, QMessageBox::Ok | QMessageBox::Help);
        }
    }

    // The failure table and the reports of a run's end hold together: each
    // fatal failure has its report (the rows of one flag share it), each
    // report is a fatal failure's, and the flag of every other failure is
    // read where the line below says.
    void everyRecognisedFailureIsReported()
    {
        const QList<QPair<ErrorFlag, const char *>> elsewhere{
            {&ErrorState::invalidPipeData, "the end of the run: the pipe failure's box"},
            {&ErrorState::dolbyVisionRpuError, "the RPU extraction (queue/rpu.cpp)"},
            {&ErrorState::frameRateEstimateFailed, "none: no failure, the encode goes on"},
            {&ErrorState::writeFailed, "a failure for want of room once a disk of the job is found full"},
        };
        const QList<ErrorFlag> reports = queuerun::reportedFailures();
        QList<ErrorFlag> fatal;
        for (const RecognisedFailure &failure : recognisedFailures()) {
            const QString pattern = QString::fromLatin1(failure.pattern);
            bool readElsewhere = false;
            for (const auto &reader : elsewhere)
                readElsewhere = readElsewhere || reader.first == failure.flag;
            if (failure.kind == FailureKind::Fatal) {
                QVERIFY2(reports.contains(failure.flag), qPrintable("no report for " + pattern));
                QVERIFY2(!readElsewhere, qPrintable("reported twice: " + pattern));
                fatal << failure.flag;
            } else {
                QVERIFY2(readElsewhere, qPrintable("nothing reads the flag of " + pattern));
            }
        }
        for (int i = 0; i < reports.size(); ++i) {
            QVERIFY2(fatal.contains(reports.at(i)), qPrintable(QString("report %1 is no fatal failure's").arg(i)));
            QVERIFY2(reports.indexOf(reports.at(i)) == i, qPrintable(QString("report %1 is there twice").arg(i)));
        }
    }

    // A tool of the job (here the frame server) writes a known failure: the
    // job fails with the red line and the box of each failure the line
    // names, in their order, and one notification.
    void aRecognisedFailureIsReported_data()
    {
        QTest::addColumn<QString>("line");    // written by the frame server
        QTest::addColumn<QStringList>("red"); // {id}: the job's id, {support}: the support page
        QTest::addColumn<QStringList>("boxes");
        // clang-format off
        QTest::newRow("the CUDA runtime, also an invalid device ordinal") << "RuntimeError: CUDA error: invalid device ordinal" << QStringList{"Error: Job {id} failed due to the CUDA runtime failing to load. Try updating the selected GPU drivers. Else, the selected GPU is not supported. See the associated process logs for more details.", "Error: Job {id} failed. Invalid GPU device ordinal for the CUDA interpolation process."} << QStringList{"CUDA runtime failed to load.\nTry updating the selected GPU drivers. If this error still occurs then the selected GPU isn't supported.", "Invalid GPU device ordinal for the CUDA interpolation process. The selected GPU may not be supported."};
        QTest::newRow("the NVENC library") << "[h264_nvenc @ 0x55d5c2f8e840] Cannot load nvEncodeAPI64.dll" << QStringList{"Error: Job {id} failed due to the NVENC drivers missing. Try to reinstall the selected Nvidia GPU drivers. Else, the selected Nvidia GPU doesn't support NVENC. See the associated process logs for more details."} << QStringList{"Could not find the required NVENC drivers.\nTry updating the selected Nvidia GPU drivers. If this error still occurs then the selected Nvidia GPU doesn't support NVENC."};
        QTest::newRow("QuickSync's encoder parameters") << "[hevc_qsv @ 0x55d5c2f8e840] Error querying encoder params: unsupported (-3)" << QStringList{"Error: Job {id} failed due to the QuickSync drivers missing. Try to reinstall the selected Intel GPU drivers. Else, the selected Intel GPU doesn't support QuickSync. See the associated process logs for more details."} << QStringList{"Could not find the required QuickSync drivers.\nTry updating the selected Intel GPU drivers. If this error still occurs then the selected Intel GPU doesn't support QuickSync."};
        QTest::newRow("the AMF runtime") << "[h264_amf @ 000001] DLL amfrt64.dll failed to open" << QStringList{"Error: Job {id} failed due to the AMF drivers missing. Try to reinstall the selected AMD GPU drivers. Else, the selected AMD GPU doesn't support AMF. See the associated process logs for more details."} << QStringList{"Could not find the required AMF drivers.\nTry updating the selected AMD GPU drivers. If this error still occurs then the selected AMD GPU doesn't support AMF."};
        QTest::newRow("the GPU thread range") << "Python exception: RIFE: gpu_thread must be between 1 and 4 (inclusive)" << QStringList{"Error: Job {id} failed due to too many GPU threads being utilized. See the associated process logs for more details."} << QStringList{"GPU thread count for the NCNN process is too high. Threads must be between 1 and 4"};
        QTest::newRow("a Vulkan allocation") << "vkAllocateMemory failed -2" << QStringList{"Error: Job {id} failed due to NCNN being unable to allocate memory for its process. See the associated process logs for more details."} << QStringList{"Failed to allocate memory for the NCNN process (vkAllocateMemory failed). Try decreasing the number of GPU threads for the NCNN process."};
        QTest::newRow("a Vulkan queue submit") << "vkQueueSubmit failed -4" << QStringList{"Error: Job {id} failed due to Vulkan queue submit failure. Follow the directions on {support} to fix. See the associated process logs for more details."} << QStringList{"Failed to queue the NCNN process (vkQueueSubmit failed). Add registry keys to delay the Vulkan queue submit timeout (see {support} for more details)."};
        QTest::newRow("a Vulkan allocation and queue submit") << "vkAllocateMemory failed -2, vkQueueSubmit failed -4" << QStringList{"Error: Job {id} failed due to NCNN being unable to allocate memory for its process. See the associated process logs for more details."} << QStringList{"Failed to allocate memory for the NCNN process (vkAllocateMemory failed). Try decreasing the number of GPU threads for the NCNN process."};
        QTest::newRow("the RIFE library") << "Failed to load C:\\Morvantix\\vs\\plugins\\librife.dll. GetLastError() returned 126. The file you tried to load or one of its dependencies is probably missing." << QStringList{"Error: Job {id} failed due to the NCNN process not starting. Either the selected GPU drivers are out of date or the selected GPU isn't supported. See the associated process logs for more details."} << QStringList{"Failed to start the NCNN process.\nEnsure the selected GPU supports Vulkan and that the drivers are updated. If you still get this error, then the selected GPU isn't supported."};
        QTest::newRow("NVENC's bit depth") << "[h264_nvenc @ 000001] 10 bit encode not supported" << QStringList{"Error: Job {id} failed. Only 8-bit videos are supported for NVENC in AVC. Use NVENC in HEVC for higher bit depth videos."} << QStringList{"Only 8-bit videos are supported for NVENC in AVC. Use NVENC in HEVC for higher bit depth videos."};
        QTest::newRow("the paging file") << "Python exception: The paging file is too small for this operation to complete." << QStringList{"Error: Job {id} failed. Paging file for CUDA is too small. Ensure that there are no duplicate instances of Morvantix running in the background."} << QStringList{"Paging file for CUDA is too small. Ensure that there are no duplicate instances of Morvantix running in the background."};
        QTest::newRow("a plane's memory") << "Failed to allocate memory for plane. Out of memory." << QStringList{"Error: Job {id} failed. Failed to allocate memory for CUDA process."} << QStringList{"Failed to allocate memory for CUDA process. The selected Nvidia GPU does not have enough free VRAM to perform the operation."};
        QTest::newRow("a GPU instance") << "Python exception: failed to create GPU instance" << QStringList{"Error: Job {id} failed. Failed to create GPU instance in the NCNN process."} << QStringList{"Failed to create GPU instance in the NCNN process. The selected GPU may not be supported."};
        QTest::newRow("the source's index") << "lsmas: failed to construct index." << QStringList{"Error: Job {id} failed. Failed to create index file for the source video."} << QStringList{"Failed to create the index file for the source video. You may not have permissions to access the source video or the codec is not supported."};
        QTest::newRow("a CUDA device ordinal alone") << "CUDA error: invalid device ordinal" << QStringList{"Error: Job {id} failed. Invalid GPU device ordinal for the CUDA interpolation process."} << QStringList{"Invalid GPU device ordinal for the CUDA interpolation process. The selected GPU may not be supported."};
        QTest::newRow("a GPU id") << "Python exception: Waifu2x: invalid 'gpu_id'" << QStringList{"Error: Job {id} failed. Invalid GPU index for the NCNN process."} << QStringList{"Invalid GPU index for the NCNN process. The selected GPU may not be supported."};
        QTest::newRow("CUDA's memory") << "torch.cuda.OutOfMemoryError: CUDA out of memory. Tried to allocate 20.00 MiB" << QStringList{"Error: Job {id} failed. Failed to allocate memory for CUDA process."} << QStringList{"Failed to allocate memory for CUDA process. The selected Nvidia GPU does not have enough free VRAM to perform the operation."};
        QTest::newRow("no space left, no disk of the job full") << "Error writing frame: No space left on device" << QStringList{"Error: Job {id} failed. No space left on device: the disk of the output file, of the temporary folder or of the data folder is full."} << QStringList{"No space left on device.\nThe disk of the output file, of the temporary folder or of the data folder is full. Free some space on it, then reset the job (right-click it in the Jobs tab, Reset)."};
        // clang-format on
    }
    void aRecognisedFailureIsReported()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, red);
        QFETCH(QStringList, boxes);
        Morvantix &w = *f.window;
        w.ui->ErrorMessageCB->setChecked(true);
        w.ui->NotificationCB->setChecked(true);
        const QString source = makeSource(f.media + "/src.mkv", false, 1, "64x36");
        JobShape shape;
        shape.audio = false;
        shape.width = 64;
        shape.height = 36;
        const QString id = addJob(w, source, f.media + "/out", shape);
        qputenv("MORVANTIX_VSPIPE_STDERR_LINE", line.toUtf8());
        const bool ended = runQueue(w);
        qunsetenv("MORVANTIX_VSPIPE_STDERR_LINE");
        QVERIFY(ended);

        QCOMPARE(statuses(w), QStringList{JobFailed});
        red.replaceInStrings("{id}", id).replaceInStrings("{support}", supportPageUrl());
        boxes.replaceInStrings("{support}", supportPageUrl());
        QCOMPARE(startupwindow::logLines(w).filter(QRegularExpression("^Error: Job ")), red);
        QCOMPARE(f.hooks->boxTexts(), boxes << "No more jobs to process.");
        QCOMPARE(f.hooks->notifications,
                 (QList<QPair<QString, QString>>{
                     {"Job " + id + " failed", "See the process logs for this job for full details."}}));
        QVERIFY(!QFile::exists(f.media + "/out.mkv"));
    }

    // Each command the process log shows is the one that was started, with
    // what the run added to the job's stored arguments (the live preview's
    // output), so that the logged line runs the job again: the video run in
    // the header, the second pass, and the muxing pass.
    void loggedCommandsAreTheStartedOnes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("preview");
        QTest::newRow("one pass, preview on") << int(Kind::OnePass) << true;
        QTest::newRow("two passes, preview on") << int(Kind::TwoPass) << true;
        QTest::newRow("one pass, preview off") << int(Kind::OnePass) << false;
        QTest::newRow("Muxing job, preview on") << int(Kind::Muxing) << true;
    }
    void loggedCommandsAreTheStartedOnes()
    {
        QFETCH(int, kind);
        QFETCH(bool, preview);
        Morvantix &w = *f.window;
        w.ui->EnablePreviewCB->setChecked(preview);
        const QString source = makeSource(f.media + "/src.mkv");
        JobShape shape;
        shape.kind = Kind(kind);
        const QString id = addJob(w, source, f.media + "/out", shape);
        // The commands of each run, as the worker's processes have them.
        std::map<JobRun::Phase, QString> started;
        connect(w.loader, &FFLoader::setProgress, this, [&] {
            const QProcess *encoder = w.loader->encodeProcess;
            const QProcess *feeder = w.loader->vspipeProcess;
            QString command = commandText(encoder->program(), encoder->arguments());
            if (feeder)
                command = commandText(feeder->program(), feeder->arguments()) + " | " + command;
            started.emplace(w.jobRun->phase(), command);
        });
        QVERIFY(runQueue(w));
        QCOMPARE(statuses(w), QStringList{JobFinished});

        const QString log = processLogText(id);
        QCOMPARE(linesAfter(log, "Video encoding arguments: "),
                 QStringList{started[JobRun::Phase::VideoPass]});
        QVERIFY(started[JobRun::Phase::VideoPass].contains("-f tee")
                == (preview && Kind(kind) != Kind::Muxing));
        QCOMPARE(linesAfter(log, "Pass 2 video encoding arguments: "),
                 Kind(kind) == Kind::TwoPass ? QStringList{started[JobRun::Phase::SecondPass]}
                                             : QStringList());
        if (Kind(kind) != Kind::Muxing)
            QCOMPARE(linesAfter(log, "Audio encoding arguments: "),
                     QStringList{started[JobRun::Phase::MuxingPass]});
    }
};

QTEST_MAIN(TestEncoderRun)
#include "tst_encoderrun.moc"
