// Batch jobs: a probed folder of three clips becomes three jobs with their
// own ids, paths, scripts and rates; the overwrite question for every
// output that exists; an output that would overwrite another file of the
// batch; the crop tested against every file; a batch with nothing described;
// the upscaled size of each file's job, and the checks of "Add job" that
// judge each file by that size.
#include "jobcreationfixture.h"

#include "engine/videoargs.h"

#include <QDoubleSpinBox>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace jobcreation;

namespace {

struct Clip
{
    const char *name;
    const char *size;
    const char *rate;
};

// In name order, as the batch lists them.
const Clip clips[] = {{"a.mkv", "64x48", "10"}, {"b.mkv", "80x60", "25"}, {"c.mkv", "96x72", "30"}};

QString batchDir;

// The boxes of every message shown, for a failure's text.
QString shownBoxes()
{
    QStringList texts;
    for (const MessageBoxRequest &r : recordedMessageBoxes())
        texts << r.title + QStringLiteral(": ") + r.text;
    return texts.join(QLatin1Char('|'));
}

// The argument after "-filter:v", empty without one.
QString filterChain(const QStringList &video)
{
    const qsizetype at = video.indexOf(QStringLiteral("-filter:v"));
    return at < 0 ? QString() : video.value(at + 1);
}

} // namespace

class TestBatchJobs : public QObject, private Fixture
{
    Q_OBJECT

    QTemporaryDir sources;

    QString outFolder() const { return home->path() + QStringLiteral("/out"); }

    QString outputOf(const QString &file) const
    {
        return batchOutputPath(outFolder(), file, QStringLiteral(".mkv"));
    }

    // An x264 clip of the size ("320x240"; an FFV1 one of an odd size, which
    // x264 cannot encode at 4:2:0), made once; for "unknown", a raw H.264
    // stream of access unit delimiters alone, whose size the probe cannot
    // read.
    QString clipOfSize(const QString &size)
    {
        if (size == QLatin1String("unknown"))
            return jobqueue::writeFile(sources.path() + QStringLiteral("/unknown.h264"),
                                       QByteArray::fromHex("00000001 09f0 00000001 09f0"));
        const QString path = sources.path() + QStringLiteral("/clip-%1.mkv").arg(size);
        if (QFile::exists(path))
            return path;
        const QStringList dimensions = size.split(QLatin1Char('x'));
        const bool odd = dimensions.value(0).toInt() % 2 != 0 || dimensions.value(1).toInt() % 2 != 0;
        const QStringList codec = odd ? QStringList{"-c:v", "ffv1"}
                                      : QStringList{"-c:v", "libx264", "-preset", "ultrafast"};
        const QString made = makeSource(path, codec + QStringList{"-pix_fmt", "yuv420p", "-s", size});
        QFile::remove(path + QStringLiteral(".srt"));
        return made;
    }

    // A fresh folder of clips of the sizes, named in their order.
    QString folderOfSizes(const QStringList &sizes)
    {
        static int count = 0;
        const QString folder = sources.path() + QStringLiteral("/sized-%1").arg(++count);
        QDir().mkpath(folder);
        for (int i = 0; i < sizes.size(); ++i) {
            const QString clip = clipOfSize(sizes.at(i));
            QFile::copy(clip, folder + QStringLiteral("/%1.%2").arg(i + 1).arg(QFileInfo(clip).suffix()));
        }
        return folder;
    }

    // Upscaling on with the tool and model chosen as the user chooses them.
    void chooseUpscaling(int tool, int model)
    {
        MainWindowUi *ui = w->ui;
        ui->UpscalingGB->setChecked(true);
        ui->ToolUpscaleDD->setCurrentIndex(tool);
        ui->ModelUpscaleDD->setCurrentIndex(model);
    }

    // The encoder of a row: "AVC" (the plain form's), "AV1" (4:2:0 whatever
    // its settings) or "HEVC 4:4:4" (the Main 4:4:4 profile at 4:4:4, which
    // takes every size).
    void chooseEncoder(const QString &encoder)
    {
        MainWindowUi *ui = w->ui;
        if (encoder == QLatin1String("AV1")) {
            ui->VideoEncDD->setCurrentIndex(EncoderIndex::Av1);
            ui->OutContainerAV1DD->setCurrentText(QStringLiteral(".mkv"));
        } else if (encoder == QLatin1String("HEVC 4:4:4")) {
            ui->VideoEncDD->setCurrentIndex(EncoderIndex::Hevc);
            ui->OutContainerx265DD->setCurrentText(QStringLiteral(".mkv"));
            ui->Profile265GB->setChecked(true);
            ui->Profile265DD->setCurrentIndex(HevcProfile::Main444);
            ui->ColorSpace265DD->setCurrentIndex(X26xSampling::Yuv444);
        }
    }

    // A single source of `earlier` size probed first ("" for none), then a
    // batch of files of the sizes, the upscaling chosen before the folder or
    // after it, the encoder chosen; "Add job" pressed. False when the jobs
    // were not all added.
    bool queueUpscaledBatch(int tool, int model, const QStringList &files, const QString &earlier,
                            bool chosenFirst, const QString &encoder = QStringLiteral("AVC"))
    {
        w->ui->BatchCB->setChecked(false);
        if (!earlier.isEmpty()) {
            const QString source = clipOfSize(earlier);
            if (source.isEmpty() || !probe(source))
                return false;
        }
        if (chosenFirst)
            chooseUpscaling(tool, model);
        if (!probeBatch(folderOfSizes(files)) || batchCount() != files.size())
            return false;
        if (!chosenFirst)
            chooseUpscaling(tool, model);
        // The earlier source's audio and subtitles switched them on.
        w->ui->AudioCB->setChecked(false);
        w->ui->SubtitlesCB->setChecked(false);
        w->ui->SaveOutTxtBox->setText(outFolder());
        chooseEncoder(encoder);
        addJob();
        return w->jobCount() == files.size();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(sources.isValid());
        batchDir = sources.path() + QStringLiteral("/batch");
        QVERIFY(QDir().mkpath(batchDir));
        for (const Clip &c : clips) {
            const QString path = batchDir + QLatin1Char('/') + QLatin1String(c.name);
            QVERIFY(!makeSource(path, {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                                       "yuv420p", "-r", c.rate, "-s", c.size})
                         .isEmpty());
            QFile::remove(path + QStringLiteral(".srt"));
        }
        // Not a video: the batch leaves it out.
        QVERIFY(!jobqueue::writeFile(batchDir + QStringLiteral("/notes.txt"), "notes").isEmpty());
    }

    void init()
    {
        open();
        plainForm();
        QVERIFY(probeBatch(batchDir));
        QCOMPARE(batchCount(), 3);
        QDir().mkpath(outFolder());
        w->ui->SaveOutTxtBox->setText(outFolder());
        clearRecordedMessageBoxes();
    }
    void cleanup() { close(); }

    void threeClipsGiveThreeJobs_data()
    {
        QTest::addColumn<bool>("audio");
        QTest::addColumn<bool>("interpolated");
        QTest::newRow("audio copied") << true << false;
        QTest::newRow("no audio, no subtitles") << false << false;
        QTest::newRow("interpolated to 59.94") << false << true;
    }
    void threeClipsGiveThreeJobs()
    {
        QFETCH(bool, audio);
        QFETCH(bool, interpolated);
        MainWindowUi *ui = w->ui;
        ui->AudioCB->setChecked(audio);
        ui->AudioDD->setCurrentIndex(0);
        if (interpolated) {
            ui->InterpolationCB->setChecked(true);
            ui->BackendDD->setCurrentIndex(1);
            ui->ToolInterpDD->setCurrentIndex(1);
            ui->OutputFPSNUD->setEnabled(true);
            ui->OutputFPSNUD->setValue(59.94);
        }
        const QDate day = QDate::currentDate();
        addJob();

        QCOMPARE(w->jobCount(), 3);
        QCOMPARE(jobqueue::outOfStep(*w), QString());
        QCOMPARE(recordedMessageBoxes().size(), 1);
        QCOMPARE(recordedMessageBoxes().first().title, QStringLiteral("Added jobs"));
        QCOMPARE(recordedMessageBoxes().first().text,
                 QStringLiteral("Added 3 jobs from batch folder successfully."));

        // One moment for the batch; the day part counts up with the file.
        const QRegularExpression idForm(QStringLiteral("^(\\d{6})(\\d+)$"));
        const QString time = idForm.match(w->jobIds->first()).captured(1);
        QVERIFY(!time.isEmpty());
        for (int i = 0; i < 3; ++i) {
            const QString id = w->jobIds->at(i);
            const QRegularExpressionMatch m = idForm.match(id);
            QVERIFY2(m.hasMatch(), qPrintable(id));
            QCOMPARE(m.captured(1), time);
            QCOMPARE(m.captured(2).toInt(), day.day() + i);

            const QString input = w->batchFiles->at(i);
            QCOMPARE(QFileInfo(input).fileName(), QLatin1String(clips[i].name));
            QCOMPARE(w->jobInputs->at(i), input);
            QCOMPARE(w->jobOutputs->at(i),
                     platform::joinPath(outFolder(), QStringLiteral("\\batch_%1.mkv")
                                                         .arg(QLatin1String(clips[i].name))));
            QCOMPARE(w->jobTemps->at(i), tempVideoPath(id));
            QCOMPARE(jobDuration(i), batchDuration(i));
            QCOMPARE(jobFrameRate(i), interpolated ? QStringLiteral("59.94")
                                                   : QString::fromLatin1(clips[i].rate));
            QCOMPARE(w->jobVsArgs.at(i).toStringList().value(2), jobFilePath(JobFile::Script, id));
            QFile script(jobFilePath(JobFile::Script, id));
            QVERIFY(script.open(QIODevice::ReadOnly));
            QVERIFY(QString::fromUtf8(script.readAll()).contains(QLatin1String(clips[i].name)));

            const QStringList video = w->jobVideoArgs.at(i).toStringList();
            const QStringList audioArgs = w->jobAudioArgs.at(i).toStringList();
            if (audio) {
                // The pass copies the file's own audio into its own output.
                QVERIFY(audioArgs.contains(input));
                QCOMPARE(audioArgs.last(), w->jobOutputs->at(i));
                QCOMPARE(video.last(), w->jobTemps->at(i));
            } else {
                QCOMPARE(audioArgs,
                         (QStringList{"-an", "-metadata:g", "encoding_tool=Morvantix v1.2.3"}));
                QCOMPARE(video.last(), w->jobOutputs->at(i));
            }
            QVERIFY(startupwindow::logLines(*w).contains(
                QStringLiteral("Job with ID %1 successfully added to the Job Queue.").arg(id)));
        }
    }

    // Each output that exists is asked about, naming it; a No adds nothing.
    void overwriteIsAskedForEveryExistingOutput_data()
    {
        QTest::addColumn<QList<int>>("existing");
        QTest::addColumn<int>("noAt"); // the question answered No, -1 for none
        QTest::addColumn<int>("questions");
        QTest::newRow("none exists") << QList<int>{} << -1 << 0;
        QTest::newRow("two exist, both overwritten") << QList<int>{0, 2} << -1 << 2;
        QTest::newRow("two exist, the second refused") << QList<int>{0, 2} << 1 << 2;
        QTest::newRow("two exist, the first refused") << QList<int>{1, 2} << 0 << 1;
    }
    void overwriteIsAskedForEveryExistingOutput()
    {
        QFETCH(QList<int>, existing);
        QFETCH(int, noAt);
        QFETCH(int, questions);
        // The folder plus the container is no output of the batch.
        jobqueue::writeFile(outFolder() + QStringLiteral(".mkv"));
        for (int i : existing)
            jobqueue::writeFile(outputOf(w->batchFiles->at(i)));
        int asked = 0;
        hooks->answer = [&asked, noAt](const MessageBoxRequest &r) {
            if (r.kind != QuestionBox)
                return QMessageBox::Ok;
            return asked++ == noAt ? QMessageBox::No : QMessageBox::Yes;
        };
        const Snapshot before = snapshot(*w);
        addJob();

        QList<MessageBoxRequest> asks;
        for (const MessageBoxRequest &r : recordedMessageBoxes()) {
            if (r.kind == QuestionBox)
                asks << r;
        }
        QCOMPARE(asks.size(), questions);
        for (int k = 0; k < asks.size(); ++k) {
            QCOMPARE(asks[k].title, QStringLiteral("Confirm overwrite"));
            QVERIFY(asks[k].text.startsWith(QStringLiteral(
                "The output file already exists. Creating and starting this job will "
                "automatically overwrite that output file. Continue?")));
            QVERIFY(asks[k].text.endsWith(
                QDir::toNativeSeparators(outputOf(w->batchFiles->at(existing[k])))));
        }
        if (noAt >= 0) {
            QVERIFY(snapshot(*w) == before);
        } else {
            QCOMPARE(w->jobCount(), 3);
        }
    }

    // With the batch folder as the output folder, one file's output is
    // another file of the batch, which would be overwritten before its turn.
    void anOutputThatIsAnotherBatchFileIsRefused()
    {
        const QString folder = home->path() + QStringLiteral("/self");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(batchDir + QStringLiteral("/a.mkv"), folder + QStringLiteral("/a.mkv")));
        QVERIFY(QFile::copy(batchDir + QStringLiteral("/b.mkv"),
                            folder + QStringLiteral("/batch_a.mkv.mkv")));
        QVERIFY(probeBatch(folder));
        QCOMPARE(batchCount(), 2);
        w->ui->SaveOutTxtBox->setText(folder);
        clearRecordedMessageBoxes();
        const Snapshot before = snapshot(*w);
        addJob();
        QCOMPARE(recordedMessageBoxes().size(), 1);
        QCOMPARE(recordedMessageBoxes().first().text,
                 QStringLiteral("The output destination path cannot be equivalent to the source "
                                "file path."));
        QVERIFY(snapshot(*w) == before);
    }

    // The crop must fit every file of the batch (the smallest is 64x48).
    void cropIsTestedAgainstEveryFile_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("fits all") << 64 << 48 << true;
        QTest::newRow("too wide for one") << 66 << 48 << false;
        QTest::newRow("too high for one") << 64 << 50 << false;
    }
    void cropIsTestedAgainstEveryFile()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, accepted);
        MainWindowUi *ui = w->ui;
        ui->CropGB->setChecked(true);
        ui->OutWidthNUD->setMaximum(4096);
        ui->OutHeightNUD->setMaximum(4096);
        ui->OutWidthNUD->setValue(width);
        ui->OutHeightNUD->setValue(height);
        addJob();
        QCOMPARE(w->jobCount(), accepted ? 3 : 0);
        if (!accepted)
            QCOMPARE(recordedMessageBoxes().value(0).text,
                     QStringLiteral("Crop width/height cannot be larger than the source video "
                                    "width/height."));
    }

    // A file whose size the encoder's 4:2:0 sampling cannot hold refuses
    // the batch, and the box names the file.
    void anOddSizedFileIsRefusedByName()
    {
        const QString folder = sources.path() + QStringLiteral("/odd");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(!makeSource(folder + QStringLiteral("/a.mkv"), {"-c:v", "ffv1", "-s", "64x48"}).isEmpty());
        QVERIFY(!makeSource(folder + QStringLiteral("/b.mkv"), {"-c:v", "ffv1", "-s", "65x49"}).isEmpty());
        QVERIFY(probeBatch(folder));
        QCOMPARE(batchCount(), 2);
        clearRecordedMessageBoxes();
        const Snapshot before = snapshot(*w);
        addJob();
        QCOMPARE(recordedMessageBoxes().size(), 1);
        QCOMPARE(recordedMessageBoxes().first().text,
                 QStringLiteral("The output frame size of the batch file \"b.mkv\" would be 65x49, "
                                "but AVC with 4:2:0 chroma sampling needs an even width and height. "
                                "Resize or crop the video to such a size (for example 64x48) in the "
                                "\"Resize\" tab of the FFmpeg filters."));
        QVERIFY(snapshot(*w) == before);
    }

    // Each file is judged by its own sampling: odd-sized 4:4:4 files are
    // encoded as they are, an odd-sized 4:2:0 one among them is refused.
    void oddSizedFilesByTheirOwnSampling_data()
    {
        QTest::addColumn<QString>("secondFormat");
        QTest::addColumn<QString>("refusal"); // empty: both jobs are added
        // clang-format off
        QTest::newRow("two 4:4:4 files") << "yuv444p" << QString();
        QTest::newRow("a 4:4:4 and a 4:2:0 file") << "yuv420p" << "The output frame size of the batch file \"b.mkv\" would be 65x49, but AVC with 4:2:0 chroma sampling needs an even width and height. Resize or crop the video to such a size (for example 64x48) in the \"Resize\" tab of the FFmpeg filters.";
        // clang-format on
    }
    void oddSizedFilesByTheirOwnSampling()
    {
        QFETCH(QString, secondFormat);
        QFETCH(QString, refusal);
        const QString folder = sources.path() + QStringLiteral("/odd-") + secondFormat;
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(!makeSource(folder + QStringLiteral("/a.mkv"),
                            {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv444p", "-s", "65x49"})
                     .isEmpty());
        // clang-format off
        const QStringList second = secondFormat == QLatin1String("yuv444p")
            ? QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv444p", "-s", "65x49"}
            : QStringList{"-c:v", "ffv1", "-pix_fmt", "yuv420p", "-s", "65x49"};
        // clang-format on
        QVERIFY(!makeSource(folder + QStringLiteral("/b.mkv"), second).isEmpty());
        QVERIFY(probeBatch(folder));
        QCOMPARE(batchCount(), 2);
        QVERIFY(batchChromaBitDepth(0).startsWith(QLatin1String("4:4:4")));
        clearRecordedMessageBoxes();
        const Snapshot before = snapshot(*w);
        addJob();
        QCOMPARE(recordedMessageBoxes().size(), 1);
        if (refusal.isEmpty()) {
            QCOMPARE(recordedMessageBoxes().first().title, QStringLiteral("Added jobs"));
            QCOMPARE(w->jobCount(), 2);
            return;
        }
        QCOMPARE(recordedMessageBoxes().first().text, refusal);
        QVERIFY(snapshot(*w) == before);
    }

    // Each batch job is scaled to the size the upscaling gives that file as
    // a single source: the model's factor times the file's own size (within
    // the filters' largest frame), "DeNoise Only" the file's own size;
    // never the size of another source, nor 0x0.
    void upscaledBatchJobsTakeEachFilesSize_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("model");
        QTest::addColumn<QStringList>("files");  // the batch files' sizes, in order
        QTest::addColumn<QString>("earlier");    // a single source probed first, "" for none
        QTest::addColumn<bool>("chosenFirst");   // the upscaling chosen before the folder
        QTest::addColumn<QStringList>("scales"); // each job's scale filter
        const int waifu2x = UpscalingTool::Waifu2x;
        const int realSr = UpscalingTool::RealSr;
        const int anime = Waifu2xModel::UpconvAnime;
        const int denoise = Waifu2xModel::DenoiseOnly;
        // clang-format off
        QTest::newRow("Upconv 7 Anime, one size, no earlier source") << waifu2x << anime << QStringList{"320x240", "320x240"} << QString() << true << QStringList{"scale=640x480", "scale=640x480"};
        QTest::newRow("Upconv 7 Anime, one size, chosen after the folder") << waifu2x << anime << QStringList{"320x240", "320x240"} << QString() << false << QStringList{"scale=640x480", "scale=640x480"};
        QTest::newRow("Upconv 7 Anime, one size, after a 640x360 source") << waifu2x << anime << QStringList{"320x240", "320x240"} << "640x360" << true << QStringList{"scale=640x480", "scale=640x480"};
        QTest::newRow("Upconv 7 Photo, smaller then larger") << waifu2x << int(Waifu2xModel::UpconvPhoto) << QStringList{"320x240", "640x360"} << QString() << true << QStringList{"scale=640x480", "scale=1280x720"};
        QTest::newRow("Cunet, larger then smaller, after a 640x360 source") << waifu2x << int(Waifu2xModel::Cunet) << QStringList{"640x360", "320x240"} << "640x360" << false << QStringList{"scale=1280x720", "scale=640x480"};
        QTest::newRow("RealSR, one size") << realSr << anime << QStringList{"320x240", "320x240"} << QString() << true << QStringList{"scale=1280x960", "scale=1280x960"};
        QTest::newRow("RealSR, cut to the largest frame") << realSr << anime << QStringList{"320x240", "2400x1200"} << QString() << true << QStringList{"scale=1280x960", "scale=8192x4352"};
        QTest::newRow("DeNoise Only, after a 640x360 source") << waifu2x << denoise << QStringList{"320x240", "320x240"} << "640x360" << true << QStringList{"scale=320x240", "scale=320x240"};
        QTest::newRow("DeNoise Only, after a 640x360 source, chosen after the folder") << waifu2x << denoise << QStringList{"320x240", "320x240"} << "640x360" << false << QStringList{"scale=320x240", "scale=320x240"};
        QTest::newRow("DeNoise Only, no earlier source") << waifu2x << denoise << QStringList{"320x240", "320x240"} << QString() << true << QStringList{"scale=320x240", "scale=320x240"};
        QTest::newRow("Upconv 7 Anime, a file of unknown size") << waifu2x << anime << QStringList{"320x240", "unknown"} << "640x360" << true << QStringList{"scale=640x480", ""};
        QTest::newRow("DeNoise Only, a file of unknown size") << waifu2x << denoise << QStringList{"320x240", "unknown"} << "640x360" << true << QStringList{"scale=320x240", ""};
        QTest::newRow("DeNoise Only, smaller then larger") << waifu2x << denoise << QStringList{"320x240", "640x360"} << "640x360" << true << QStringList{"scale=320x240", "scale=640x360"};
        // clang-format on
    }
    void upscaledBatchJobsTakeEachFilesSize()
    {
        QFETCH(int, tool);
        QFETCH(int, model);
        QFETCH(QStringList, files);
        QFETCH(QString, earlier);
        QFETCH(bool, chosenFirst);
        QFETCH(QStringList, scales);
        QVERIFY2(queueUpscaledBatch(tool, model, files, earlier, chosenFirst), qPrintable(shownBoxes()));
        const QStringList batch = *w->batchFiles;
        QStringList got;
        for (int i = 0; i < files.size(); ++i)
            got << filterChain(w->jobVideoArgs.at(i).toStringList());
        QCOMPARE(got, scales);
        // The saved copy is the same list.
        for (int i = 0; i < files.size(); ++i)
            QCOMPARE(w->savedVideoArgs.at(i), w->jobVideoArgs.at(i));

        // Each file probed alone gets the same size in the Upscaling boxes.
        w->ui->BatchCB->setChecked(false);
        for (int i = 0; i < batch.size(); ++i) {
            if (scales.at(i).isEmpty())
                continue; // no size to compare
            QVERIFY(probe(batch.at(i)));
            QCOMPARE(QStringLiteral("scale=%1x%2")
                         .arg(w->ui->Width2xNUD->value())
                         .arg(w->ui->Height2xNUD->value()),
                     scales.at(i));
        }
    }

    // The whole video list of an upscaled batch job.
    void upscaledBatchJobsWholeVideoList_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("scale"); // of the 320x240 file
        QTest::newRow("Upconv 7 Anime") << int(Waifu2xModel::UpconvAnime) << "scale=640x480";
        QTest::newRow("DeNoise Only") << int(Waifu2xModel::DenoiseOnly) << "scale=320x240";
    }
    void upscaledBatchJobsWholeVideoList()
    {
        QFETCH(int, model);
        QFETCH(QString, scale);
        QVERIFY2(queueUpscaledBatch(UpscalingTool::Waifu2x, model, {"320x240", "640x360"}, "640x360", true),
                 qPrintable(shownBoxes()));
        QCOMPARE(w->jobVideoArgs.first().toStringList().join(QLatin1Char(' ')),
                 QStringLiteral("-y -i - -c:v libx264 -crf 22 -preset slow -filter:v %1 -metadata:g "
                                "encoding_tool=Morvantix v1.2.3 %2")
                     .arg(scale, w->jobOutputs->first()));
    }

    // "Add job" judges each batch file by the upscaled size its own job gets,
    // never by the Upscaling boxes, which follow the single source probed
    // before the folder: a batch is refused only for a file whose own size
    // is odd, with a box that names it, and each accepted job gets its own
    // size.
    void upscaledSizesAreJudgedPerFile_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("model");
        QTest::addColumn<QStringList>("files");  // the batch files' sizes, in order
        QTest::addColumn<QString>("earlier");    // a single source probed first, "" for none
        QTest::addColumn<QString>("encoder");    // see chooseEncoder
        QTest::addColumn<QString>("refusal");    // empty: every job is added
        QTest::addColumn<QStringList>("scales"); // each added job's scale filter
        const int waifu2x = UpscalingTool::Waifu2x;
        const int anime = Waifu2xModel::UpconvAnime;
        const int denoise = Waifu2xModel::DenoiseOnly;
        const QString oddSecond = QStringLiteral(
            "Width and height of the upscaled video must consist of even (not odd) integral values. "
            "The size of the batch file \"2.mkv\" (321x241) is odd, and the model \"DeNoise Only\" "
            "keeps it: choose another model, which enlarges the video twice, switch off \"Resolution "
            "Upscaling\", or use a source of an even size (for example 320x240).");
        // AVC of the 4:2:0 files needs an even size too: without the
        // upscaling the odd file would be refused again.
        const QString oddSecondAvc = QStringLiteral(
            "Width and height of the upscaled video must consist of even (not odd) integral values. "
            "The size of the batch file \"2.mkv\" (321x241) is odd, and the model \"DeNoise Only\" "
            "keeps it: choose another model, which enlarges the video twice, or use a source of an "
            "even size (for example 320x240).");
        // clang-format off
        QTest::newRow("DeNoise Only, even files after an odd source") << waifu2x << denoise << QStringList{"320x240", "640x360"} << "321x241" << "AVC" << QString() << QStringList{"scale=320x240", "scale=640x360"};
        QTest::newRow("DeNoise Only, even files after an odd source, AV1 (4:2:0 only)") << waifu2x << denoise << QStringList{"320x240", "640x360"} << "321x241" << "AV1" << QString() << QStringList{"scale=320x240", "scale=640x360"};
        QTest::newRow("DeNoise Only, even and unknown-sized files after an odd source") << waifu2x << denoise << QStringList{"320x240", "unknown"} << "321x241" << "AVC" << QString() << QStringList{"scale=320x240", ""};
        QTest::newRow("DeNoise Only, even files, no earlier source") << waifu2x << denoise << QStringList{"320x240", "640x360"} << QString() << "AVC" << QString() << QStringList{"scale=320x240", "scale=640x360"};
        QTest::newRow("DeNoise Only, an odd file after an even source") << waifu2x << denoise << QStringList{"320x240", "321x241"} << "320x240" << "AVC" << oddSecondAvc << QStringList{};
        QTest::newRow("DeNoise Only, an odd file after an even source, HEVC 4:4:4") << waifu2x << denoise << QStringList{"320x240", "321x241"} << "320x240" << "HEVC 4:4:4" << oddSecond << QStringList{};
        QTest::newRow("DeNoise Only, an odd file, no earlier source") << waifu2x << denoise << QStringList{"320x240", "321x241"} << QString() << "AVC" << oddSecondAvc << QStringList{};
        QTest::newRow("DeNoise Only, an odd file after an odd source") << waifu2x << denoise << QStringList{"320x240", "321x241"} << "321x241" << "AVC" << oddSecondAvc << QStringList{};
        QTest::newRow("Upconv 7 Anime, odd files after an odd source") << waifu2x << anime << QStringList{"321x241", "641x361"} << "321x241" << "AVC" << QString() << QStringList{"scale=642x482", "scale=1282x722"};
        QTest::newRow("RealSR, odd files after an even source, HEVC 4:4:4") << int(UpscalingTool::RealSr) << anime << QStringList{"321x241", "321x241"} << "320x240" << "HEVC 4:4:4" << QString() << QStringList{"scale=1284x964", "scale=1284x964"};
        // clang-format on
    }
    void upscaledSizesAreJudgedPerFile()
    {
        QFETCH(int, tool);
        QFETCH(int, model);
        QFETCH(QStringList, files);
        QFETCH(QString, earlier);
        QFETCH(QString, encoder);
        QFETCH(QString, refusal);
        QFETCH(QStringList, scales);
        const bool added = queueUpscaledBatch(tool, model, files, earlier, true, encoder);
        if (!refusal.isEmpty()) {
            QVERIFY(!added);
            QCOMPARE(shownBoxes(), QStringLiteral("Morvantix error: ") + refusal);
            QCOMPARE(w->jobCount(), 0);
            QCOMPARE(recordedMessageBoxes().first().kind, int(CriticalBox));
            return;
        }
        QVERIFY2(added, qPrintable(shownBoxes()));
        QStringList got;
        for (int i = 0; i < files.size(); ++i)
            got << filterChain(w->jobVideoArgs.at(i).toStringList());
        QCOMPARE(got, scales);
    }

    // The ways out that the refusal of an odd file under "DeNoise Only"
    // names are accepted (another model; the upscaling off where the encoder
    // takes the odd file as it is), and one that it does not name would be
    // refused: AVC and AV1 of the 4:2:0 file need an even size themselves.
    void theWaysOutOfAnOddKeptSizeAreAccepted_data()
    {
        QTest::addColumn<QString>("encoder");
        QTest::addColumn<bool>("anotherModel"); // else the upscaling switched off
        QTest::addColumn<bool>("named");        // the refusal names the way, and the jobs are added
        QTest::addColumn<QStringList>("scales");
        const QStringList enlarged{"scale=640x480", "scale=642x482"};
        // clang-format off
        QTest::newRow("HEVC 4:4:4, another model") << "HEVC 4:4:4" << true << true << enlarged;
        QTest::newRow("HEVC 4:4:4, upscaling off") << "HEVC 4:4:4" << false << true << QStringList{"", ""};
        QTest::newRow("AVC, another model") << "AVC" << true << true << enlarged;
        QTest::newRow("AVC, upscaling off") << "AVC" << false << false << QStringList{};
        QTest::newRow("AV1, another model") << "AV1" << true << true << enlarged;
        QTest::newRow("AV1, upscaling off") << "AV1" << false << false << QStringList{};
        // clang-format on
    }
    void theWaysOutOfAnOddKeptSizeAreAccepted()
    {
        QFETCH(QString, encoder);
        QFETCH(bool, anotherModel);
        QFETCH(bool, named);
        QFETCH(QStringList, scales);
        QVERIFY(!queueUpscaledBatch(UpscalingTool::Waifu2x, Waifu2xModel::DenoiseOnly, {"320x240", "321x241"},
                                    "320x240", true, encoder));
        const QString refusal = shownBoxes();
        QVERIFY(refusal.contains(QLatin1String("\"DeNoise Only\" keeps it")));
        const QString way = anotherModel ? QStringLiteral("choose another model")
                                         : QStringLiteral("switch off \"Resolution Upscaling\"");
        QVERIFY2(refusal.contains(way) == named, qPrintable(refusal));
        if (anotherModel)
            w->ui->ModelUpscaleDD->setCurrentIndex(Waifu2xModel::UpconvAnime);
        else
            w->ui->UpscalingGB->setChecked(false);
        addJob();
        if (!named) {
            QCOMPARE(w->jobCount(), 0);
            QVERIFY2(shownBoxes().contains(QLatin1String("The output frame size of the batch file "
                                                         "\"2.mkv\" would be 321x241")),
                     qPrintable(shownBoxes()));
            return;
        }
        QVERIFY2(w->jobCount() == 2, qPrintable(shownBoxes()));
        QStringList got;
        for (int i = 0; i < 2; ++i)
            got << filterChain(w->jobVideoArgs.at(i).toStringList());
        QCOMPARE(got, scales);
    }

    // The Resize boxes are what a batch job is resized to, as a single
    // source's job is: an odd one still refuses the batch.
    void resizeBoxesAreJudgedInABatch_data()
    {
        QTest::addColumn<bool>("oddWidth");
        QTest::addColumn<QString>("refusal"); // empty: every job is added
        QTest::newRow("even") << false << QString();
        QTest::newRow("odd width") << true
                                   << "Width and height in the \"Resize\" tab must consist of even "
                                      "(not odd) integral values.";
    }
    void resizeBoxesAreJudgedInABatch()
    {
        QFETCH(bool, oddWidth);
        QFETCH(QString, refusal);
        MainWindowUi *ui = w->ui;
        ui->ResizeGB->setChecked(true);
        ui->AutoAdjResCB->setChecked(false);
        if (oddWidth)
            ui->WidthNUD->setValue(ui->WidthNUD->value() + 1);
        QCOMPARE(ui->WidthNUD->value() % 2, int(oddWidth));
        addJob();
        if (!refusal.isEmpty()) {
            QCOMPARE(shownBoxes(), QStringLiteral("Morvantix error: ") + refusal);
            QCOMPARE(w->jobCount(), 0);
            return;
        }
        QCOMPARE(w->jobCount(), 3);
        const QString boxes = QStringLiteral("scale=%1x%2").arg(ui->WidthNUD->value()).arg(ui->HeightNUD->value());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(filterChain(w->jobVideoArgs.at(i).toStringList()), boxes);
    }

    void aBatchWithNothingDescribedAddsNothing()
    {
        clearBatchInfo();
        w->batchFiles->clear();
        const Snapshot before = snapshot(*w);
        addJob();
        QCOMPARE(recordedMessageBoxes().size(), 1);
        QCOMPARE(recordedMessageBoxes().first().kind, int(CriticalBox));
        QVERIFY(recordedMessageBoxes().first().text.contains(QStringLiteral("no job was added")));
        QVERIFY(snapshot(*w) == before);
    }
};

QTEST_MAIN(TestBatchJobs)
#include "tst_batchjobs.moc"
