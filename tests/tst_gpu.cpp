// GPU detection at start-up and the upscaled frame size proposal.
#include "startupwindow.h"
#include "stores.h"
#include "testenv.h"

#include <QComboBox>
#include <QSpinBox>

class TestGpu : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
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
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("one real among virtual ones")
            << QStringList{"MICROSOFT Basic Render Driver", "Intel(R) UHD Graphics 630", "parsec virtual display"}
            << QStringList{"Intel(R) UHD Graphics 630"};
        QTest::newRow("two in order") << QStringList{"GPU B", "GPU A"} << QStringList{"GPU B", "GPU A"};
        QTest::newRow("name kept as written") << QStringList{"NVIDIA GeForce GTX 1080"}
                                              << QStringList{"NVIDIA GeForce GTX 1080"};
    }
    void adapterFilter()
    {
        QFETCH(QStringList, adapters);
        QFETCH(QStringList, kept);
        platform::injectGraphicsAdapters(adapters);
        auto w = startupwindow::makeWindow();
        QCOMPARE(*w->adapterNames, kept);
        QCOMPARE(w->ui->GPUUpscaleDD->count(), kept.size());
        QCOMPARE(w->windowTitle(), QStringLiteral("Morvantix v1.2.3 - [GPU 0: %1]").arg(kept.first()));
        QVERIFY(startupwindow::logLines(*w).contains(
            QStringLiteral("Found %1 GPU device(s): %2").arg(kept.size()).arg(kept.join(", "))));
    }

    void thisMachinesAdapters()
    {
        // Without injection the layer lists this machine's devices (lavapipe
        // at least), so the start-up goes through.
        platform::injectGraphicsAdapters(std::nullopt);
        auto w = startupwindow::makeWindow();
        platform::injectGraphicsAdapters(QStringList{"Test GPU"});
        QCOMPARE(w->fatalExitCode, 0);
        QVERIFY(!w->adapterNames->isEmpty());
        QVERIFY(w->windowTitle().startsWith("Morvantix v1.2.3 - [GPU 0: "));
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
        QTest::newRow("realsr 2160p capped") << 1 << 0 << 3840 << 2160 << 8192 << 4352 << 8192 << 4352;
        QTest::newRow("waifu2x wide capped") << 0 << 1 << 5000 << 1000 << 8192 << 2000 << 8192 << -1;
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
        const int ownMaxW = ui->WidthNUD->maximum();
        const int ownMaxH = ui->HeightNUD->maximum();
        setVideoWidth(width);
        setVideoHeight(height);
        ui->ModelUpscaleDD->setCurrentIndex(model);
        ui->ToolUpscaleDD->setCurrentIndex(tool);
        QVERIFY(QMetaObject::invokeMethod(w.get(), "modelUpscale", Qt::DirectConnection));
        QCOMPARE(ui->Width2xNUD->value(), width2x);
        QCOMPARE(ui->Height2xNUD->value(), height2x);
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

QTEST_MAIN(TestGpu)
#include "tst_gpu.moc"
