// GPU detection at start-up and the upscaled frame size proposal.
#include "startupwindow.h"
#include "testenv.h"

#include "engine/ffloader.h"
#include "engine/stores.h"
#include "platform/paths.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTemporaryDir>

// Qt Test runs the private slots as tests and feeds the rows of a "_data" slot to the slot of the
// same name. Each test builds its own window with makeWindow(), but the adapter list, the Vulkan
// device list and the video size are set through free functions and outlive that window. So a test
// sets them itself before they are used, and the size tests put the size back to 0 at their end.
class TestGpu : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The home comes first and goes last, so the hooks exist only while it is in place.
        home = std::make_unique<testenv::IsolatedHome>();
        hooks = std::make_unique<startupwindow::Hooks>();
    }
    void cleanupTestCase()
    {
        hooks.reset();
        home.reset();
    }

    void adapterFilter_data()
    {
        QTest::addColumn<QStringList>("adapters");
        // The order counts, and "GPU 0" in the title means the first adapter that is kept, not the
        // first one listed: in the first row that is the Intel one, second in the input.
        QTest::addColumn<QStringList>("kept");
        // clang-format off
        QTest::newRow("one real among virtual ones") << QStringList{"MICROSOFT Basic Render Driver", "Intel(R) UHD Graphics 630", "parsec virtual display"} << QStringList{"Intel(R) UHD Graphics 630"};
        // Out of alphabetical order on purpose: a sorted result would fail here.
        QTest::newRow("two in order") << QStringList{"GPU B", "GPU A"} << QStringList{"GPU B", "GPU A"};
        QTest::newRow("name kept as written") << QStringList{"NVIDIA GeForce GTX 1080"} << QStringList{"NVIDIA GeForce GTX 1080"};
        // clang-format on
    }
    void adapterFilter()
    {
        QFETCH(QStringList, adapters);
        QFETCH(QStringList, kept);
        // Has to come before makeWindow(), since the start-up reads the adapters.
        platform::injectGraphicsAdapters(adapters);
        auto w = startupwindow::makeWindow();
        QCOMPARE(*w->adapterNames, kept);
        QCOMPARE(w->ui->GPUUpscaleDD->count(), kept.size());
        // first() needs a non-empty list, so every row must keep at least one adapter.
        QCOMPARE(w->windowTitle(), QStringLiteral("Morvantix v1.2.3 - [GPU 0: %1]").arg(kept.first()));
        // For the row "two in order" the line reads "Found 2 GPU device(s): GPU B, GPU A".
        QVERIFY(startupwindow::logLines(*w).contains(
            QStringLiteral("Found %1 GPU device(s): %2").arg(kept.size()).arg(kept.join(", "))));
    }

    void thisMachinesAdapters()
    {
        // Without injection the layer lists this machine's devices (lavapipe
        // at least), so the start-up goes through.
        platform::injectGraphicsAdapters(std::nullopt);
        auto w = startupwindow::makeWindow();
        // Put back before the checks: a failing check returns from the test at once and would
        // leave later windows with this machine's own devices.
        platform::injectGraphicsAdapters(QStringList{"Test GPU"});
        QCOMPARE(w->fatalExitCode, 0);
        QVERIFY(!w->adapterNames->isEmpty());
        QVERIFY(w->windowTitle().startsWith("Morvantix v1.2.3 - [GPU 0: "));
    }

    void vulkanCheckOfThisMachine_data()
    {
        QTest::addColumn<bool>("fromAppFolder");
        QTest::newRow("started from the application folder") << true;
        QTest::newRow("started from another folder, as from the checkout") << false;
    }
    void vulkanCheckOfThisMachine()
    {
        // The build stages the check's files in the test's application
        // folder (vs\vspipe.exe is the project's stand-in); the check finds
        // them there whatever the working folder.
        QFETCH(bool, fromAppFolder);
        const QString appFolder = QCoreApplication::applicationDirPath();
        if (!QFile::exists(platform::appPath("\\vs\\vspipe.exe")))
            QSKIP("the application folder is not staged");
        // Declared before the guard below, so it is destroyed after it: the working folder has
        // moved out of the temporary folder by the time that is deleted.
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        const auto restore = qScopeGuard([before = QDir::currentPath()] { QDir::setCurrent(before); });
        QVERIFY(QDir::setCurrent(fromAppFolder ? appFolder : elsewhere.path()));
        auto w = startupwindow::makeWindow();
        // Cleared after the window is built, so that the count below covers the click alone.
        clearRecordedMessageBoxes();
        QPushButton *button = w->ui->TestGPUBttn;
        w->ui->MultiGPUGB->setChecked(true); // the button sits in the dual-GPU group
        button->click();
        // The click only starts the check. The result arrives through the event loop, which the
        // QTRY macro keeps running for up to 20 seconds.
        QCOMPARE(button->text(), QStringLiteral("(Checking...)"));
        QVERIFY(!button->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 20000);
        QCOMPARE(button->text(), QStringLiteral("Identify GPU Device IDs"));
        QCOMPARE(hooks->boxes().size(), 1);
        // lavapipe at least is a Vulkan device here.
        QCOMPARE(hooks->boxes()[0].title, QStringLiteral("GPU device list"));
        QVERIFY2(hooks->boxes()[0].text.startsWith(QStringLiteral("GPU 0: ")), qPrintable(hooks->boxes()[0].text));
        QVERIFY(hooks->boxes()[0].text.endsWith(QLatin1Char('\n')));
        QVERIFY(!QFile::exists(platform::joinPath(platform::tempFolder(), "\\dummy.lwi")));
    }

    void vulkanCheckResult_data()
    {
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("two devices") << QStringList{"NVIDIA GeForce RTX 3060", "llvmpipe (LLVM 15.0.6, 256 bits)"} << int(InformationBox) << "GPU device list" << "GPU 0: NVIDIA GeForce RTX 3060\nGPU 1: llvmpipe (LLVM 15.0.6, 256 bits)\n";
        // With no device the same handler reports an error, in a box of another kind and title.
        QTest::newRow("none") << QStringList{} << int(CriticalBox) << "Morvantix error" << "Unable to check GPU device IDs. Ensure that at least one GPU on your system supports Vulkan graphics API.";
        // clang-format on
    }
    void vulkanCheckResult()
    {
        QFETCH(QStringList, devices);
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QString, text);
        auto w = startupwindow::makeWindow();
        // The check's index cache in the temporary folder goes away.
        const QString temp = platform::tempFolder();
        QDir().mkpath(temp);
        QFile cache(platform::joinPath(temp, "\\dummy.lwi"));
        QVERIFY(cache.open(QIODevice::WriteOnly));
        cache.close();
        // Puts the button by hand into the state that a click leaves, so that the handler of
        // vkComplete() can be tested without running the real check.
        w->ui->TestGPUBttn->setText(QStringLiteral("(Checking...)"));
        w->ui->TestGPUBttn->setEnabled(false);
        // The device list is shared between rows; without this, the devices of one row would show
        // up in the next.
        clearVulkanDevices();
        for (const QString &d : devices)
            addVulkanDevice(d);
        clearRecordedMessageBoxes();
        // The checks follow without a turn of the event loop, so the handler has to finish inside
        // this emit.
        emit w->loader->vkComplete();
        QCOMPARE(hooks->boxes().size(), 1);
        QCOMPARE(hooks->boxes()[0].kind, kind);
        QCOMPARE(hooks->boxes()[0].title, title);
        QCOMPARE(hooks->boxes()[0].text, text);
        QCOMPARE(w->ui->TestGPUBttn->text(), QStringLiteral("Identify GPU Device IDs"));
        QVERIFY(w->ui->TestGPUBttn->isEnabled());
        QVERIFY(!cache.exists());
    }

    void upscaledSize_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("width2x");
        QTest::addColumn<int>("height2x");
        QTest::addColumn<int>("resizeMaxW");
        QTest::addColumn<int>("resizeMaxH");
        // resizeMax -1: the FFmpeg resize boxes keep their own limits.
        QTest::newRow("waifu2x 1080p") << 0 << 0 << 1920 << 1080 << 3840 << 2160 << -1 << -1;
        QTest::newRow("realsr 720p") << 1 << 0 << 1280 << 720 << 5120 << 2880 << -1 << -1;
        // Four times the source would be 15360x8640; the width stops at 8192 and the height at
        // 4352.
        QTest::newRow("realsr 2160p capped") << 1 << 0 << 3840 << 2160 << 8192 << 4352 << 8192 << 4352;
        // Each side is capped on its own: 5000 doubled is 10000 and becomes 8192, while 1000
        // doubled stays 2000, so the ratio is not kept.
        QTest::newRow("waifu2x wide capped") << 0 << 1 << 5000 << 1000 << 8192 << 2000 << 8192 << -1;
        // Model 3 still enlarges with tool 1 (640 to 2560); with tool 0 it leaves the size alone,
        // as denoiseOnlyLeavesTheSizeAlone() shows.
        QTest::newRow("realsr with the denoise model") << 1 << 3 << 640 << 360 << 2560 << 1440 << -1 << -1;
    }
    void upscaledSize()
    {
        QFETCH(int, tool);
        QFETCH(int, model);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, width2x);
        QFETCH(int, height2x);
        QFETCH(int, resizeMaxW);
        QFETCH(int, resizeMaxH);
        auto w = startupwindow::makeWindow();
        MainWindowUi *ui = w->ui;
        // Read before the slot runs, because it may change these limits; a -1 in the row is
        // compared with them.
        const int ownMaxW = ui->WidthNUD->maximum();
        const int ownMaxH = ui->HeightNUD->maximum();
        setVideoWidth(width);
        setVideoHeight(height);
        ui->ModelUpscaleDD->setCurrentIndex(model);
        ui->ToolUpscaleDD->setCurrentIndex(tool);
        // setCurrentIndex() emits no change signal when the index is already the current one, so
        // the slot is called outright. invokeMethod() returns false if no such slot exists.
        QVERIFY(QMetaObject::invokeMethod(w.get(), "modelUpscale", Qt::DirectConnection));
        QCOMPARE(ui->Width2xNUD->value(), width2x);
        QCOMPARE(ui->Height2xNUD->value(), height2x);
        // The proposal is also the upper limit of the box.
        QCOMPARE(ui->Width2xNUD->maximum(), width2x);
        QCOMPARE(ui->Height2xNUD->maximum(), height2x);
        QCOMPARE(ui->WidthNUD->maximum(), resizeMaxW < 0 ? ownMaxW : resizeMaxW);
        QCOMPARE(ui->HeightNUD->maximum(), resizeMaxH < 0 ? ownMaxH : resizeMaxH);
        setVideoWidth(0);
        setVideoHeight(0);
    }

    void denoiseOnlyLeavesTheSizeAlone()
    {
        auto w = startupwindow::makeWindow();
        MainWindowUi *ui = w->ui;
        setVideoWidth(640);
        setVideoHeight(360);
        ui->ToolUpscaleDD->setCurrentIndex(0);
        ui->ModelUpscaleDD->setCurrentIndex(3);
        // The limit is raised before the value, as a spin box clamps what it is given. 1234 and
        // 567 match neither twice nor four times 640x360, so a recalculation would show.
        ui->Width2xNUD->setMaximum(5000);
        ui->Width2xNUD->setValue(1234);
        ui->Height2xNUD->setMaximum(5000);
        ui->Height2xNUD->setValue(567);
        QMetaObject::invokeMethod(w.get(), "modelUpscale", Qt::DirectConnection);
        QCOMPARE(ui->Width2xNUD->value(), 1234);
        QCOMPARE(ui->Height2xNUD->value(), 567);
        QCOMPARE(ui->Width2xNUD->maximum(), 5000);
        setVideoWidth(0);
        setVideoHeight(0);
    }

    void toolChangeRunsIt()
    {
        auto w = startupwindow::makeWindow();
        setVideoWidth(100);
        setVideoHeight(50);
        // No explicit call here: the index change alone has to give four times 100x50. The video
        // size is therefore set first.
        w->ui->ToolUpscaleDD->setCurrentIndex(1);
        QCOMPARE(w->ui->Width2xNUD->value(), 400);
        QCOMPARE(w->ui->Height2xNUD->value(), 200);
        setVideoWidth(0);
        setVideoHeight(0);
    }

private:
    std::unique_ptr<testenv::IsolatedHome> home;
    std::unique_ptr<startupwindow::Hooks> hooks;
};

// The Q_OBJECT class sits in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestGpu)
#include "tst_gpu.moc"
