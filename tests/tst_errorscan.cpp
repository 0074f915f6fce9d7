// Recognition of tool failures: the failure lines of every known pattern, the
// stickiness of hits over a job's runs, and real ffmpeg failure output.
#include "testenv.h"

#include "engine/errorscan.h"
#include "engine/linesplitter.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Flag = bool ErrorState::*;

const QList<QPair<const char *, Flag>> &allFlags()
{
    static const QList<QPair<const char *, Flag>> flags{
        {"invalidPipeData", &ErrorState::invalidPipeData},
        {"dolbyVisionRpuError", &ErrorState::dolbyVisionRpuError},
        {"cudaRuntimeError", &ErrorState::cudaRuntimeError},
        {"nvencDriversMissing", &ErrorState::nvencDriversMissing},
        {"quickSyncDriversMissing", &ErrorState::quickSyncDriversMissing},
        {"amfDriversMissing", &ErrorState::amfDriversMissing},
        {"gpuThreadsOutOfRange", &ErrorState::gpuThreadsOutOfRange},
        {"vulkanAllocFailed", &ErrorState::vulkanAllocFailed},
        {"vulkanQueueSubmitFailed", &ErrorState::vulkanQueueSubmitFailed},
        {"frameRateEstimateFailed", &ErrorState::frameRateEstimateFailed},
        {"nvencBitDepthUnsupported", &ErrorState::nvencBitDepthUnsupported},
        {"pagingFileTooSmall", &ErrorState::pagingFileTooSmall},
        {"ncnnLoadFailed", &ErrorState::ncnnLoadFailed},
        {"fatalErrorFound", &ErrorState::fatalErrorFound},
        {"planeAllocFailed", &ErrorState::planeAllocFailed},
        {"gpuInstanceFailed", &ErrorState::gpuInstanceFailed},
        {"indexCreationFailed", &ErrorState::indexCreationFailed},
        {"cudaDeviceOrdinalInvalid", &ErrorState::cudaDeviceOrdinalInvalid},
        {"gpuIdInvalid", &ErrorState::gpuIdInvalid},
        {"cudaOutOfMemory", &ErrorState::cudaOutOfMemory},
        {"noSpaceLeft", &ErrorState::noSpaceLeft},
        {"writeFailed", &ErrorState::writeFailed},
        {"previewOutputDropped", &ErrorState::previewOutputDropped},
    };
    return flags;
}

// The names of the flags that are set, in declaration order.
QStringList setFlags()
{
    const ErrorState s = errorStateSnapshot();
    QStringList names;
    for (const auto &f : allFlags()) {
        if (s.*(f.second))
            names << QString::fromLatin1(f.first);
    }
    return names;
}

void startJob()
{
    resetErrorFlags();
    clearErrorHits();
}

void scanAll(const QByteArray &output)
{
    LineSplitter splitter;
    QStringList lines = splitter.feed(output);
    lines << splitter.finish();
    for (const QString &line : lines)
        scanErrors(line);
}

// A line of a tool's error output and the flags it sets, in declaration
// order.
struct FailureLine
{
    const char *name;
    const char *line;
    QStringList flags;
};

const QList<FailureLine> &failureLineTable()
{
    // clang-format off
    static const QList<FailureLine> lines{
        {"invalid data from the frame server's pipe", "pipe:: Invalid data found when processing input", {"invalidPipeData"}},
        {"the CUDA runtime, also an invalid device ordinal", "RuntimeError: CUDA error: invalid device ordinal", {"cudaRuntimeError", "fatalErrorFound", "cudaDeviceOrdinalInvalid"}},
        {"the NVENC library", "[h264_nvenc @ 0x55d5c2f8e840] Cannot load nvEncodeAPI64.dll", {"nvencDriversMissing", "fatalErrorFound"}},
        {"QuickSync's encoder parameters", "[hevc_qsv @ 0x55d5c2f8e840] Error querying encoder params: unsupported (-3)", {"quickSyncDriversMissing", "fatalErrorFound"}},
        {"the AMF runtime", "[h264_amf @ 000001] DLL amfrt64.dll failed to open", {"amfDriversMissing", "fatalErrorFound"}},
        {"the GPU thread range", "Python exception: RIFE: gpu_thread must be between 1 and 4 (inclusive)", {"gpuThreadsOutOfRange", "fatalErrorFound"}},
        {"a Vulkan allocation", "vkAllocateMemory failed -2", {"vulkanAllocFailed", "fatalErrorFound"}},
        {"a Vulkan queue submit", "vkQueueSubmit failed -4", {"vulkanQueueSubmitFailed", "fatalErrorFound"}},
        {"too few frames to estimate the rate, not fatal", "[h264 @ 0x5598] Stream #0: not enough frames to estimate rate; consider increasing probesize", {"frameRateEstimateFailed"}},
        {"the RIFE library", "Failed to load C:\\Morvantix\\vs\\plugins\\librife.dll. GetLastError() returned 126. The file you tried to load or one of its dependencies is probably missing.", {"ncnnLoadFailed", "fatalErrorFound"}},
        {"NVENC's bit depth", "[h264_nvenc @ 000001] 10 bit encode not supported", {"nvencBitDepthUnsupported", "fatalErrorFound"}},
        {"the paging file", "Python exception: The paging file is too small for this operation to complete.", {"pagingFileTooSmall", "fatalErrorFound"}},
        {"the RPU's bitstream filter, not fatal", "[hevc_mp4toannexb @ 0x55c6] Codec 'h264' (27) is not supported by the bitstream filter 'hevc_mp4toannexb'. Supported codecs are: hevc (173)", {"dolbyVisionRpuError"}},
        {"a plane's memory", "Failed to allocate memory for plane. Out of memory.", {"fatalErrorFound", "planeAllocFailed"}},
        {"a GPU instance", "Python exception: failed to create GPU instance", {"fatalErrorFound", "gpuInstanceFailed"}},
        {"the source's index", "lsmas: failed to construct index.", {"fatalErrorFound", "indexCreationFailed"}},
        {"a CUDA device ordinal alone", "CUDA error: invalid device ordinal", {"fatalErrorFound", "cudaDeviceOrdinalInvalid"}},
        {"a GPU id", "Python exception: Waifu2x: invalid 'gpu_id'", {"fatalErrorFound", "gpuIdInvalid"}},
        {"CUDA's memory", "torch.cuda.OutOfMemoryError: CUDA out of memory. Tried to allocate 20.00 MiB", {"fatalErrorFound", "cudaOutOfMemory"}},
        {"no space left, after a progress line", "frame=    1 fps=0.0 q=0.0 size=       1kB time=00:00:00.00 bitrate=N/A speed=N/A    Error writing trailer of C:\\Temp\\1200010.mkv: No space left on device", {"fatalErrorFound", "noSpaceLeft", "writeFailed"}},
        {"pipe and fatal on one line", "pipe:: Invalid data found when processing input vkQueueSubmit failed", {"vulkanQueueSubmitFailed", "fatalErrorFound"}},
        // The tee muxer goes on without the live preview's frames when they
        // cannot be written; the run itself has not failed.
        {"an output the tee goes on without", "[tee @ 0x556372ad5640] Slave muxer #0 failed: No space left on device, continuing with 1/2 slaves.", {"previewOutputDropped"}},
        {"an output the tee goes on without, cannot be opened", "[tee @ 0x5648ac9a33c0] Slave muxer #0 failed: Input/output error, continuing with 1/2 slaves.", {"previewOutputDropped"}},
        {"a write of the run's own output", "av_interleaved_write_frame(): No space left on device", {"fatalErrorFound", "noSpaceLeft", "writeFailed"}},
        // Writes that failed without saying why: for want of room only when
        // a disk of the job is found full, so none is fatal here.
        {"x264's first-pass statistics", "frame=    1 fps=0.0 q=0.0 size=N/A time=00:00:00.00 bitrate=N/A speed=N/A    [libx264 @ 0x55856d31ec80] ratecontrol_end: stats file could not be written to", {"writeFailed"}},
        {"x265's first-pass statistics", "x265 [error]: RatecontrolEnd: stats file write failure", {"writeFailed"}},
        {"a packet of a muxer", "av_interleaved_write_frame(): Input/output error", {"writeFailed"}},
        {"a muxer's trailer", "Error writing trailer of /m/out.mkv: Invalid argument", {"writeFailed"}},
        {"the closing of an output", "Error closing file /m/out.mkv: Input/output error", {"writeFailed"}},
        {"the frame server's writes", "Error: fwrite() call failed when writing frame: 12, plane: 0, errno: 32", {"writeFailed"}},
        {"other case is no match", "VKQUEUESUBMIT FAILED", {}},
        {"ordinary line", "frame=   25 fps=0.0 q=-1.0 Lsize=      14kB time=00:00:00.96 bitrate= 118.5kbits/s", {}},
    };
    // clang-format on
    return lines;
}

} // namespace

class TestErrorScan : public QObject
{
    Q_OBJECT

private slots:
    void failureLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("flags");
        for (const FailureLine &l : failureLineTable())
            QTest::newRow(l.name) << QString::fromLatin1(l.line) << l.flags;
    }

    void failureLines()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, flags);
        startJob();
        scanErrors(line);
        QCOMPARE(setFlags(), flags);
    }

    // A pattern that is no valid expression would match no line, silently.
    void everyPatternIsAnExpression()
    {
        for (const RecognisedFailure &failure : recognisedFailures()) {
            const QRegularExpression expression(QString::fromLatin1(failure.pattern));
            QVERIFY2(expression.isValid(), qPrintable(QString::fromLatin1(failure.pattern) + ": " + expression.errorString()));
        }
    }

    // Every row of the table has a line of failureLineTable that its
    // pattern matches, and each such line holds the row's keyword: a line
    // without it is never matched against the pattern, so a keyword that
    // is not text of the lines (the letter of an escape: "sCUDA" of
    // "\sCUDA") makes a row that never fires.
    void everyRowsKeywordIsOnTheLinesItMatches()
    {
        const QList<RecognisedFailure> rows = recognisedFailures();
        for (int i = 0; i < rows.size(); ++i) {
            const RecognisedFailure &row = rows.at(i);
            const QString pattern = QString::fromLatin1(row.pattern);
            const QRegularExpression expression(pattern);
            int matched = 0;
            for (const FailureLine &l : failureLineTable()) {
                const QString line = QString::fromLatin1(l.line);
                if (!expression.match(line).hasMatch())
                    continue;
                ++matched;
                QVERIFY2(line.contains(QLatin1String(row.keyword)),
                         qPrintable(QStringLiteral("row %1 (%2): the line \"%3\" does not hold its keyword \"%4\"")
                                        .arg(i)
                                        .arg(pattern, line, QLatin1String(row.keyword))));
            }
            QVERIFY2(matched > 0, qPrintable(QStringLiteral("row %1 (%2) matches no line of failureLineTable").arg(i).arg(pattern)));
        }
    }

    void threadRange_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::newRow("numbers") << "gpu_thread must be between 1 and 4" << 1 << 4;
        QTest::newRow("numbers missing") << "gpu_thread must be between  and " << 0 << 0;
    }

    void threadRange()
    {
        QFETCH(QString, line);
        QFETCH(int, min);
        QFETCH(int, max);
        startJob();
        scanErrors(line);
        QVERIFY(gpuThreadsOutOfRange());
        QCOMPARE(gpuThreadsMin(), min);
        QCOMPARE(gpuThreadsMax(), max);
    }

    void hitsLastForTheWholeJob()
    {
        startJob();
        // First pass: the NVENC library is missing; second pass: a Vulkan failure.
        scanErrors(QStringLiteral("[h264_nvenc @ 0x1] Cannot load nvEncodeAPI64.dll"));
        scanErrors(QStringLiteral("frame=  1 fps=0.0 time=00:00:00.04"));
        scanErrors(QStringLiteral("gpu_thread must be between 2 and 8"));
        scanErrors(QStringLiteral("vkAllocateMemory failed"));
        QVERIFY(nvencDriversMissing());
        QVERIFY(vulkanAllocFailed());
        QVERIFY(fatalErrorFound());
        QCOMPARE(gpuThreadsMin(), 2);
        QCOMPARE(gpuThreadsMax(), 8);

        // The next job starts clean: an earlier job's hits are not republished.
        startJob();
        QCOMPARE(setFlags(), QStringList{});
        QCOMPARE(gpuThreadsMax(), 0);
        scanErrors(QStringLiteral("vkQueueSubmit failed"));
        QCOMPARE(setFlags(), (QStringList{"vulkanQueueSubmitFailed", "fatalErrorFound"}));
        // The thread range captured last is kept and published with a fatal line.
        QCOMPARE(gpuThreadsMax(), 8);
    }

    void pipeMessageAfterFatal()
    {
        startJob();
        scanErrors(QStringLiteral("pipe:: Invalid data found when processing input"));
        scanErrors(QStringLiteral("lsmas: failed to construct index."));
        QVERIFY(invalidPipeData());
        QVERIFY(indexCreationFailed());
    }

    void rpuFlagClearedAlone()
    {
        startJob();
        scanErrors(QStringLiteral(") is not supported by the bitstream filter 'hevc_mp4toannexb'."));
        scanErrors(QStringLiteral("vkQueueSubmit failed"));
        QVERIFY(dolbyVisionRpuError());
        clearDolbyVisionRpuError();
        QVERIFY(!dolbyVisionRpuError());
        QVERIFY(vulkanQueueSubmitFailed());
        QVERIFY(fatalErrorFound());
    }

    void realFfmpegFailures()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A broken frame stream on ffmpeg's standard input.
        QProcess pipe;
        pipe.start(QStringLiteral("ffmpeg"),
                   {"-hide_banner", "-i", "-", "-f", "null", "-"});
        QVERIFY(pipe.waitForStarted());
        pipe.write("this is no video stream\n");
        pipe.closeWriteChannel();
        QVERIFY(pipe.waitForFinished(30000));
        startJob();
        scanAll(pipe.readAllStandardError());
        QCOMPARE(setFlags(), QStringList{"invalidPipeData"});

        // The HEVC bitstream filter refusing an AVC source (the RPU extraction).
        const QString avc = testenv::makeClip(
            dir.filePath(QStringLiteral("avc.mp4")),
            {QStringLiteral("testsrc2=size=64x48:rate=25:duration=0.2")},
            {QStringLiteral("-c:v"), QStringLiteral("libx264")});
        QVERIFY(!avc.isEmpty());
        QProcess bsf;
        bsf.start(QStringLiteral("ffmpeg"), {"-hide_banner", "-i", avc, "-c:v", "copy", "-bsf:v",
                                             "hevc_mp4toannexb", "-f", "hevc", "-y",
                                             dir.filePath(QStringLiteral("out.hevc"))});
        QVERIFY(bsf.waitForFinished(30000));
        startJob();
        scanAll(bsf.readAllStandardError());
        QCOMPARE(setFlags(), QStringList{"dolbyVisionRpuError"});
    }

    // A first pass whose statistics file is on a disk without room (the
    // file x264 and x265 write, "<name>.temp", is /dev/full): each encoder
    // says in its own words that the statistics could not be written.
    void realStatisticsThatCannotBeWritten_data()
    {
        QTest::addColumn<QStringList>("encoder");
        QTest::addColumn<QString>("written"); // the file the encoder writes
        // clang-format off
        QTest::newRow("x264") << QStringList{"-c:v", "libx264", "-pass", "1", "-passlogfile", "{dir}/p"}       << "p-0.log.temp";
        QTest::newRow("x265") << QStringList{"-c:v", "libx265", "-x265-params", "pass=1:stats={dir}/x265.log"} << "x265.log.temp";
        // clang-format on
    }
    void realStatisticsThatCannotBeWritten()
    {
        QFETCH(QStringList, encoder);
        QFETCH(QString, written);
        QTemporaryDir dir;
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), dir.filePath(written)));
        encoder.replaceInStrings(QStringLiteral("{dir}"), dir.path());
        QProcess ffmpeg;
        // Four seconds of statistics fill the encoder's write buffer.
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     QStringList{"-hide_banner", "-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25:duration=4",
                                 "-b:v", "100k"}
                         + encoder + QStringList{"-f", "null", "-"});
        QVERIFY(ffmpeg.waitForFinished(60000));
        startJob();
        scanAll(ffmpeg.readAllStandardError());
        QCOMPARE(setFlags(), QStringList{"writeFailed"});
    }

    // A write failure is taken for one for want of room only when a disk
    // of the job was found full; a failure for want of room stays one.
    void writeFailureAsNoSpace()
    {
        startJob();
        takeWriteFailureAsNoSpace();
        QCOMPARE(setFlags(), QStringList{});
        scanErrors(QStringLiteral("x265 [error]: RatecontrolEnd: stats file write failure"));
        takeWriteFailureAsNoSpace();
        QCOMPARE(setFlags(), (QStringList{"fatalErrorFound", "noSpaceLeft", "writeFailed"}));
    }
};

QTEST_GUILESS_MAIN(TestErrorScan)
#include "tst_errorscan.moc"
