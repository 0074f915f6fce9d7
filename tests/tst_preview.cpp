// The live preview dialog: its form, frames scaled into it, the placeholder.
#include "startupwindow.h"
#include "testenv.h"

#include "app/preview.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

// Checks the preview dialog at two levels: three tests build a Preview directly, and the last one
// reaches it through the main window's button. The direct tests load an image first and then
// choose the scaling mode, and read the outcome from the label: its pixmap size, its alignment and
// whether it stretches its contents.
class TestPreview : public QObject
{
    Q_OBJECT
private slots:
    void form()
    {
        Preview p;
        QCOMPARE(p.objectName(), QStringLiteral("PreviewWindow"));
        QCOMPARE(p.windowTitle(), QStringLiteral("Morvantix - Live Encoding Preview"));
        QCOMPARE(p.minimumSize(), QSize(436, 250));
        QCOMPARE(p.maximumSize(), QSize(436, 250));
        QCOMPARE(p.previewPix()->geometry(), QRect(5, 5, 426, 240));
        QVERIFY(p.previewPix()->hasScaledContents());
        QVERIFY(!p.previewPix()->pixmap().isNull());
    }

    void framesFitTheLabel_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QSize>("shown");
        // The frame must fit 426x240 with its shape kept. Here 240 * 1920 / 1080 is 426.67, cut to
        // 426; the 4:3 row gives 240 * 1440 / 1080 = 320, so its width stays below the label's.
        QTest::newRow("16:9") << QSize(1920, 1080) << QSize(426, 240);
        QTest::newRow("4:3") << QSize(1440, 1080) << QSize(320, 240);
        QTest::newRow("small is scaled up") << QSize(160, 90) << QSize(426, 240);
    }
    void framesFitTheLabel()
    {
        QFETCH(QSize, frame);
        QFETCH(QSize, shown);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("1.png"));
        QImage image(frame, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(path));
        Preview p;
        p.setPreviewImage(path);
        p.setPreviewScaled(false);
        QCOMPARE(p.previewPix()->pixmap().size(), shown);
        QCOMPARE(p.previewPix()->alignment(), Qt::AlignCenter);
        QVERIFY(!p.previewPix()->hasScaledContents());
    }

    void placeholderAndUnreadableFiles()
    {
        Preview p;
        p.setPreviewImage(QStringLiteral(":/Morvantix/Preview.png"));
        p.setPreviewScaled(true);
        QCOMPARE(p.previewPix()->pixmap().size(), QPixmap(":/Morvantix/Preview.png").size());
        QVERIFY(p.previewPix()->hasScaledContents());
        // Loading over the placeholder shows that a failed load empties the label and does not
        // leave the earlier picture standing.
        p.setPreviewImage(QStringLiteral("/nonexistent/frame.png"));
        QVERIFY(p.previewPix()->pixmap().isNull());
    }

    void previewButtonShowsTheDialog()
    {
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        auto w = startupwindow::makeWindow();
        QVERIFY(!w->previewDialog->isVisible());
        // Qt ignores click() on a disabled button, so the test enables it by hand first.
        w->ui->PreviewBttn->setEnabled(true);
        w->ui->PreviewBttn->click();
        QVERIFY(w->previewDialog->isVisible());
        w->ui->PreviewBttn->click(); // only raises it
        QCOMPARE(w->findChildren<Preview *>().size(), 1);
    }
};

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
