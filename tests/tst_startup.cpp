// Start-up of the main window: title, welcome and GPU lines, hardware
// encoder lists, the controls the constructor sets, the fatal start-up
// failures, the window events and the program itself starting.
#include "engine/ffloader.h"
#include "app/logs.h"
#include "platform/paths.h"
#include "engine/stores.h"
#include "app/preview.h"
#include "app/startupchecks.h"
#include "startupwindow.h"
#include "platform/system.h"
#include "testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>

namespace {
QStringList items(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

const QString kNoNvenc = QStringLiteral("Warning: No NVENC drivers found. Removing NVENC support in AVC and HEVC.");
const QString kNoAmf = QStringLiteral("Warning: No AMF drivers found. Removing AMF support in AVC and HEVC.");

// Delivers a drag enter and returns whether the window accepted it.
bool dragAccepted(Morvantix &w, QMimeData *data)
{
    QDragEnterEvent e(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    e.setAccepted(false);
    QCoreApplication::sendEvent(&w, &e);
    return e.isAccepted();
}
// A drop as the desktop delivers it: after the drag has entered the window
// (Qt passes a drop only to the widget that took the drag's entry).
void deliverDrop(Morvantix &w, QMimeData *data)
{
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &drop);
}
// The constructor's connections: the 93 control rows and the 12 worker rows
// in their order, then those made by later construction steps.
const char *const kConnections[] = {
        "VideoEncDD currentIndexChanged(int) hideEnc()",
        "UseGPUCB stateChanged(int) hideInterpGpu()",
        "BackendDD currentIndexChanged(int) hideInterpGpuCB()",
        "ToolInterpDD currentIndexChanged(int) toolInterp()",
        "ToolUpscaleDD currentIndexChanged(int) hideUpscale()",
        "AudioCB stateChanged(int) hideAud()", "SubtitlesCB stateChanged(int) hideSubtitle()",
        "AudioDD currentIndexChanged(int) hideAudTab()",
        "EncodeMode264DD currentIndexChanged(int) mode264()",
        "Preset264CB stateChanged(int) hidePre264()", "Tune264CB stateChanged(int) hideTun264()",
        "Profile264DD currentIndexChanged(int) profile264()",
        "Profile264GB toggled(bool) profileGB264()",
        "Reference264Sldr valueChanged(int) refsldr264()",
        "BFrame264Sldr valueChanged(int) bsldr264()",
        "SceneChangeCB stateChanged(int) thresholdNUD()",
        "EncodeMode265DD currentIndexChanged(int) mode265()",
        "Preset265CB stateChanged(int) hidePre265()", "Tune265CB stateChanged(int) hideTun265()",
        "Profile265DD currentIndexChanged(int) profile265()",
        "Profile265GB toggled(bool) profileGB265()",
        "Reference265Sldr valueChanged(int) refsldr265()",
        "BFrame265Sldr valueChanged(int) bsldr265()",
        "EncodeModeTDD currentIndexChanged(int) modeTheora()",
        "AudioEncoderDD currentIndexChanged(int) audioDD()",
        "DownmixCB stateChanged(int) downmixCB()",
        "EncodeModeVPXDD currentIndexChanged(int) modeVpx()",
        "ProfileVPXDD currentIndexChanged(int) profileVpx()",
        "SelectInBttn clicked(bool) inputBttn()", "SampleVidCB stateChanged(int) sampleVid()",
        "SaveOutBttn clicked(bool) outBttn()", "AddJobBttn clicked(bool) createJob()",
        "StartBttn clicked(bool) start()", "CancelBttn clicked(bool) cancelMain()",
        "PauseBttn clicked(bool) pauseClick()", "CancelQueueBttn clicked(bool) cancelAllClick()",
        "ClearJobsBttn clicked(bool) clearFinished()",
        "AddAudioJobBttn clicked(bool) addAudioJob()",
        "RIFEModelVKDD currentIndexChanged(int) modelVK()", "LogsDirBttn clicked(bool) openLogs()",
        "PreviewBttn clicked(bool) openPreview()", "AutoAdjCB stateChanged(int) autoAjustU()",
        "AutoAdjDD currentIndexChanged(int) autoAdjustUD()",
        "AutoAdjResCB stateChanged(int) autoAdjust()",
        "AutoAdjResDD currentIndexChanged(int) autoAdjustDD()",
        "ResizeAlgoCB stateChanged(int) algoDD()", "FlipCB stateChanged(int) flipDD()",
        "ModelUpscaleDD currentIndexChanged(int) modelUpScaleGB()",
        "UpscalingGB toggled(bool) upscaleGB()", "ResizeGB toggled(bool) resizeGB()",
        "ToolUpscaleDD currentIndexChanged(int) modelUpscale()",
        "JobsCB stateChanged(int) jobsCB()", "FPSCB stateChanged(int) fpsCB()",
        "BitrateCB stateChanged(int) bitrateCB()", "TimeLeftCB stateChanged(int) timeLeftCB()",
        "TimeElapsedCB stateChanged(int) timerCB()", "PercentageCB stateChanged(int) percentCB()",
        "DonateToPellwynBttn clicked(bool) donatePellwyn()",
        "DonateToTarquoBttn clicked(bool) donateTarquo()", "YoutubeBttn clicked(bool) youClick()",
        "DiscordBttn clicked(bool) disClick()", "InstaBttn clicked(bool) igClick()",
        "EnablePreviewCB stateChanged(int) enablePreview()",
        "ErrorMessageCB stateChanged(int) errorMsg()", "UpdateOptCB stateChanged(int) updateOpt()",
        "DynamicMetadataBttn clicked(bool) hdrMeta()", "RpuFileBttn clicked(bool) rpu()",
        "GetVidInfoCB stateChanged(int) mediaInfo()", "AudioTitleCB stateChanged(int) audioTitle()",
        "GenerateOutCB stateChanged(int) genOutput()",
        "EncodeModeAV1DD currentIndexChanged(int) modeAv1()",
        "LangAudioCB stateChanged(int) audioLang()",
        "SubtitleTitleCB stateChanged(int) subtitleTitle()",
        "SubtitleLangCB stateChanged(int) subtitleLang()",
        "SubtitlesDD currentIndexChanged(int) hideSubtitleTab()",
        "AddSubtitleJobBttn clicked(bool) addSubtitleJob()", "BatchCB stateChanged(int) batch()",
        "NotificationCB stateChanged(int) nextJob()", "SelectBttn clicked(bool) audioSelectClick()",
        "SubSelectBttn clicked(bool) subtitleSelectClick()",
        "SubtitleInfoBttn clicked(bool) subtitleClick()", "ClearBttn clicked(bool) clearBttn()",
        "LicensesBttn clicked(bool) licenseBttn()", "MultiGPUGB toggled(bool) dualGPU()",
        "TestGPUBttn clicked(bool) checkGPU()",
        "EncodeMode265HWDD currentIndexChanged(int) mode265()",
        "Hardware265CB stateChanged(int) hdwr265()", "LimitThreadsCB stateChanged(int) cpuThread()",
        "EncodeMode264HWDD currentIndexChanged(int) mode264()",
        "Hardware264CB stateChanged(int) hdwr264()", "ParamsCB stateChanged(int) hideParams()",
        "GPU1IDNUD valueChanged(int) gpu1()", "GPU2IDNUD valueChanged(int) gpu2()",
        "loader extractInfo() extracterInfo()", "loader extractComplete() extracterComplete()",
        "loader setAudioInfo() audioFinished()", "loader setSubtitleInfo() subtitleFinished()",
        "loader setVideoInfo() regexFinished()", "loader setBatchInfo() batchFinished()",
        "loader setProgress() updateProgress()", "loader completed() encodeFinished()",
        "loader vkComplete() vkFinished()", "loader logs(QString) writeFile(QString)",
        "loader errorLogs(QString) writeFile(QString)", "loader rpuFinished() extractRPUFinished()",
        "Hardware265DD currentIndexChanged(int) hdwr265d()",
        "Hardware264DD currentIndexChanged(int) hdwr264d()",
        "AutoDelSourceCB stateChanged(int) delSource()",
};

// QObject::receivers is protected.
struct Receivers : QObject
{
    static int of(const QObject *o, const QByteArray &signal)
    {
        return static_cast<const Receivers *>(o)->receivers(signal.constData());
    }
};
} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void welcomeTitleAndGpuLines()
    {
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        platform::injectGraphicsAdapters(QStringList{"NVIDIA GeForce RTX 3060", "Microsoft Basic Render Driver",
                                                     "Parsec Virtual Display Adapter", "AMD Radeon RX 6600"});
        auto w = startupwindow::makeWindow();
        QCOMPARE(w->fatalExitCode, 0);
        QCOMPARE(w->windowTitle(), QStringLiteral("Morvantix v1.2.3 - [GPU 0: NVIDIA GeForce RTX 3060]"));
        const QStringList lines = startupwindow::logLines(*w);
        QVERIFY(lines.size() >= 4);
        QCOMPARE(lines[0], QStringLiteral("Welcome to Morvantix! You are using the v1.2.3 build."));
        QCOMPARE(lines[1], QStringLiteral("This is a user information log and will not be accepted in an issue/bug report."));
        QVERIFY(lines[2].startsWith(QStringLiteral("Visit https://")));
        QVERIFY(lines[2].endsWith(QStringLiteral(" for directions on how to submit a proper issue/bug report.")));
        QCOMPARE(lines[3], QStringLiteral("Found 2 GPU device(s): NVIDIA GeForce RTX 3060, AMD Radeon RX 6600"));
        QCOMPARE(*w->adapterNames, QStringList({"NVIDIA GeForce RTX 3060", "AMD Radeon RX 6600"}));
        QCOMPARE(items(w->ui->GPUInterpDD), *w->adapterNames);
        QCOMPARE(items(w->ui->GPUUpscaleDD), *w->adapterNames);
        QCOMPARE(w->ui->GPUInterpDD->currentIndex(), 0);
        QVERIFY(hooks.boxes().isEmpty());
        // The data folder exists.
        QVERIFY(QDir(home.path() + QStringLiteral("/AppData/Local/Morvantix")).exists());
    }

    void hardwareEncodersOfThisMachine()
    {
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        auto w = startupwindow::makeWindow();
        const bool nvenc = platform::hardwareEncoderLibraryPresent(platform::HardwareEncoderLibrary::Nvenc, w->windowsDir);
        const bool amf = platform::hardwareEncoderLibraryPresent(platform::HardwareEncoderLibrary::Amf, w->windowsDir);
        QStringList expected;
        if (nvenc)
            expected << "NVENC";
        expected << (amf ? "AMF" : "QuickSync");
        QCOMPARE(items(w->ui->Hardware264DD), expected);
        QCOMPARE(items(w->ui->Hardware265DD), expected);
        const QStringList lines = startupwindow::logLines(*w);
        QCOMPARE(lines.contains(kNoNvenc), !nvenc);
        QCOMPARE(lines.contains(kNoAmf), !amf);
        if (!nvenc && !amf)
            QVERIFY(lines.indexOf(kNoNvenc) < lines.indexOf(kNoAmf));
        QCOMPARE(w->windowsDir, QStringLiteral("%1:\\Windows").arg(QDir::homePath().left(1)));
        // Connected after the fill.
        QCOMPARE(w->ui->Hardware264DD->currentIndex(), 0);
    }

    void controlsTheConstructorSets()
    {
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        auto w = startupwindow::makeWindow();
        MainWindowUi *ui = w->ui;
        const int processors = platform::processorCount();
        QCOMPARE(ui->LimitThreadsNUD->maximum(), processors);
        QCOMPARE(ui->LimitThreadsNUD->value(), processors);
        ui->LimitThreadsNUD->setValue(processors + 5);
        QCOMPARE(ui->LimitThreadsNUD->value(), processors);
        QCOMPARE(items(ui->BackendDD), QStringList({"CUDA", "Vulkan (NCNN)"}));
        QVERIFY(!ui->SceneChangeCB->isChecked());
        QVERIFY(!ui->InterpolationCB->isChecked());
        QVERIFY(!ui->UpscalingGB->isChecked());
        QVERIFY(!ui->ResizeGB->isChecked());
        QCOMPARE(ui->Preset264DD->currentText(), QStringLiteral("Slow"));
        QCOMPARE(ui->Preset265DD->currentText(), QStringLiteral("Slow"));
        // The sample-clip slot ran with the box unchecked.
        QVERIFY(ui->SelectInBttn->isEnabled());
        QVERIFY(ui->SelectInTxtBox->text().isEmpty());
        QVERIFY(w->previewDialog && !w->previewDialog->isVisible());
        QCOMPARE(w->previewDialog->parent(), w.get());
    }

    void everyConnectionIsMadeOnce()
    {
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        auto w = startupwindow::makeWindow();
        QHash<QPair<QObject *, QByteArray>, int> expected;
        QList<std::tuple<QObject *, QByteArray, QByteArray>> rows;
        for (const char *row : kConnections) {
            const QList<QByteArray> parts = QByteArray(row).split(' ');
            QObject *sender = parts[0] == "loader" ? static_cast<QObject *>(w->loader)
                                                   : w->findChild<QObject *>(QString::fromLatin1(parts[0]));
            QVERIFY2(sender, row);
            const QByteArray signal = "2" + parts[1];
            ++expected[qMakePair(sender, signal)];
            rows.append({sender, signal, "1" + parts[2]});
        }
        // Nothing is connected twice, nothing is missing.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(Receivers::of(it.key().first, it.key().second) == it.value(),
                     qPrintable(it.key().first->objectName() + QLatin1Char(' ') + it.key().second));
        for (const auto &[sender, signal, slot] : rows)
            QVERIFY2(QObject::disconnect(sender, signal.constData(), w.get(), slot.constData()),
                     qPrintable(sender->objectName() + QLatin1Char(' ') + slot));
        // The upscaling tool list had exactly its two rows (hideUpscale,
        // modelUpscale).
        QCOMPARE(Receivers::of(w->ui->ToolUpscaleDD, "2currentIndexChanged(int)"), 0);
    }

    void noUsableAdapterEndsTheStart()
    {
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        platform::injectGraphicsAdapters(QStringList{"Microsoft Basic Render Driver", "Parsec Virtual Display"});
        auto w = startupwindow::makeWindow();
        QCOMPARE(hooks.boxes().size(), 1);
        QCOMPARE(hooks.boxes()[0].kind, int(CriticalBox));
        QCOMPARE(hooks.boxes()[0].title, QStringLiteral("Critical"));
        QCOMPARE(hooks.boxes()[0].text, QStringLiteral("No GPU device detected."));
        QCOMPARE(hooks.boxes()[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // A failure, not a normal end, and nothing after the listing ran.
        QCOMPARE(w->fatalExitCode, 1);
        QCOMPARE(w->ui->Hardware264DD->count(), 3);
        QVERIFY(!startupwindow::logLines(*w).join('\n').contains("Found"));
        QVERIFY(!QFile::exists(home.path() + "/.config/Pellwyn/Morvantix.conf"));
        QVERIFY(w->ui->GPUInterpDD->count() == 0);
    }

    void missingTlsEndsTheProgramAtEveryShow()
    {
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        auto w = startupwindow::makeWindow();
        w->show();
        QVERIFY(hooks.boxes().isEmpty());
        QCOMPARE(w->fatalExitCode, 0);
        w->hide();
        injectMissingTlsLibrary(QStringLiteral("libcrypto-1_1-x64.dll"));
        w->show();
        injectMissingTlsLibrary(std::nullopt);
        QCOMPARE(hooks.boxes().size(), 1);
        QCOMPARE(hooks.boxes()[0].title, QStringLiteral("Morvantix error"));
        QCOMPARE(hooks.boxes()[0].text,
                 QStringLiteral("Required dependency \"libcrypto-1_1-x64.dll\" is missing in the "
                                "Morvantix installation folder. A clean install should fix this."));
        QCOMPARE(w->fatalExitCode, 1);
    }

    void dragsThatCanBecomeTheInput()
    {
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        auto w = startupwindow::makeWindow();
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile("/videos/a.mkv"), QUrl::fromLocalFile("/videos/b.mkv")});
        QVERIFY(dragAccepted(*w, &files));
        QMimeData text;
        text.setText(QStringLiteral("/videos/a.mkv"));
        QVERIFY(!dragAccepted(*w, &text));
        // The first address is not a local file: nothing could be probed.
        QMimeData web;
        web.setUrls({QUrl("https://example.org/a.mkv"), QUrl::fromLocalFile("/videos/b.mkv")});
        QVERIFY(!dragAccepted(*w, &web));
        QMimeData none;
        none.setUrls({});
        QVERIFY(!dragAccepted(*w, &none));
    }

    void droppedFileBecomesTheInput()
    {
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        if (!QFile::exists(platform::appPath("\\lib\\ffprobe.exe")))
            QSKIP("the application folder is not staged");
        const QString first = testenv::makeClip(home.path() + "/first clip.mkv", {"testsrc2=size=64x48:rate=5:duration=1"});
        const QString second = testenv::makeClip(home.path() + "/second.mkv", {"testsrc2=size=64x48:rate=5:duration=1"});
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        auto w = startupwindow::makeWindow();
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second), QUrl::fromLocalFile("/third.mkv")});
        deliverDrop(*w, &files);
        // Only the first file is loaded, and probed.
        QCOMPARE(w->ui->SelectInTxtBox->text(), QDir::toNativeSeparators(first));
        QTRY_VERIFY_WITH_TIMEOUT(!w->loader->probeProcess, 10000);
        QCOMPARE(videoWidth(), 64);
        QCOMPARE(videoHeight(), 48);
    }

    void dropRefusedWhileTheSampleIsUsed()
    {
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        auto w = startupwindow::makeWindow();
        w->ui->SampleVidCB->blockSignals(true);
        w->ui->SampleVidCB->setChecked(true);
        w->ui->SampleVidCB->blockSignals(false);
        w->ui->SelectInTxtBox->setText(QStringLiteral("sample"));
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile("/videos/a.mkv")});
        deliverDrop(*w, &files);
        QCOMPARE(hooks.boxTexts(), QStringList({"Morvantix is currently not accepting drag and drop input as the sample video input option is enabled."}));
        QCOMPARE(w->ui->SelectInTxtBox->text(), QStringLiteral("sample"));
    }

    void closeWaitsForEveryToolProcess_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<bool>("waitUntilRunning");
        QTest::newRow("encoder running") << "encode" << true;
        QTest::newRow("encoder starting") << "encode" << false;
        QTest::newRow("feeder starting") << "vspipe" << false;
        QTest::newRow("probe running") << "probe" << true;
        QTest::newRow("vulkan check starting") << "vulkan" << false;
        QTest::newRow("rpu extraction running") << "rpu" << true;
        QTest::newRow("dovi_tool running") << "dovi" << true;
    }
    void closeWaitsForEveryToolProcess()
    {
        QFETCH(QString, member);
        QFETCH(bool, waitUntilRunning);
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        auto w = startupwindow::makeWindow();
        w->show();
        QProcess *&slot = member == "encode" ? w->loader->encodeProcess
                          : member == "vspipe" ? w->loader->vspipeProcess
                          : member == "probe"  ? w->loader->probeProcess
                          : member == "vulkan" ? w->loader->vulkanProcess
                          : member == "rpu"    ? w->loader->rpuProcess
                                               : w->loader->doviProcess;
        auto *process = new QProcess;
        process->start(QStringLiteral("sleep"), {QStringLiteral("30")});
        if (waitUntilRunning)
            QVERIFY(process->waitForStarted(5000));
        else
            QCOMPARE(process->state(), QProcess::Starting);
        slot = process;
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        QCOMPARE(hooks.boxTexts(), QStringList({"Please cancel the current running process before closing Morvantix"}));
        QCOMPARE(hooks.boxes()[0].title, QStringLiteral("Morvantix error"));

        // Once the tool has stopped the window closes.
        process->kill();
        QVERIFY(process->waitForFinished(5000));
        QVERIFY(w->close());
        QVERIFY(!w->isVisible());
        slot = nullptr;
        delete process;
    }

    void closeWithoutToolsIsAccepted()
    {
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        auto w = startupwindow::makeWindow();
        w->show();
        QVERIFY(w->close());
        QVERIFY(hooks.boxes().isEmpty());
    }

    void programStartsAndStaysUp()
    {
        // The real executable on this machine (no injected adapters), with its
        // own home and the update check kept on this machine.
        testenv::IsolatedHome home;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("MORVANTIX_UPDATE_URL", startupwindow::kUnreachableUpdateUrl);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(MORVANTIX_BUILD_DIR "/morvantix"), {});
        QVERIFY(p.waitForStarted(10000));
        // Still running after the start-up: no fatal failure on this machine.
        QVERIFY2(!p.waitForFinished(3000), qPrintable(QString::fromLocal8Bit(p.readAllStandardError())));
        QVERIFY(QFile::exists(home.path() + "/.config/Pellwyn/Morvantix.conf"));
        p.kill();
        p.waitForFinished(5000);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
