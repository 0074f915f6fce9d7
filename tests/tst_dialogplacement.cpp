// Where the dialogs appear: the live preview beside the main window (never
// over its controls, always on the screen), when a job starts and from the
// "Preview" button; the Update dialog centred on the main window. Runs on an
// offscreen screen of a desktop's size, with window frames.
#include "queuerunfixture.h"
#include "updateserver.h"

#include "app/dialogplacement.h"
#include "app/preview.h"
#include "app/update.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>

using namespace queuerunfixture;

namespace {
const QRect kScreen(0, 0, 1920, 1080);

bool inside(const QRect &outer, const QRect &inner)
{
    return outer.contains(inner);
}

// Centred, give or take the offscreen platform's frame of two pixels.
bool centredOn(const QRect &dialog, const QRect &window)
{
    const QPoint offset = dialog.center() - window.center();
    if (std::abs(offset.x()) <= 2 && std::abs(offset.y()) <= 2)
        return true;
    qWarning() << dialog << "is not centred on" << window;
    return false;
}
} // namespace

class TestDialogPlacement : public QObject
{
    Q_OBJECT
private slots:
    void screenIsADesktop() { QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), kScreen); }

    // Right where the screen has room, else below, else left, else above;
    // slid along that side to stay on the screen.
    void positionBeside_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QPoint>("expected");
        const QRect screen(0, 0, 1366, 768);
        // clang-format off
        QTest::newRow("right") << QRect(10, 20, 747, 391) << screen << QPoint(765, 20);
        QTest::newRow("right, slid up") << QRect(10, 600, 747, 160) << screen << QPoint(765, 514);
        QTest::newRow("below") << QRect(300, 20, 747, 391) << screen << QPoint(300, 419);
        QTest::newRow("below, slid left") << QRect(1000, 20, 300, 391) << screen << QPoint(926, 419);
        QTest::newRow("left") << QRect(600, 300, 747, 391) << screen << QPoint(152, 300);
        QTest::newRow("above") << QRect(300, 300, 747, 460) << screen << QPoint(300, 38);
        QTest::newRow("screen of its own origin") << QRect(1500, 100, 747, 391) << QRect(1366, 0, 1920, 1080) << QPoint(2255, 100);
        // clang-format on
    }
    void positionBeside()
    {
        QFETCH(QRect, anchor);
        QFETCH(QRect, screen);
        QFETCH(QPoint, expected);
        const QSize size(440, 254);
        const QPoint corner = ::positionBeside(anchor, size, screen);
        QCOMPARE(corner, expected);
        QVERIFY(!QRect(corner, size).intersects(anchor));
        QVERIFY(inside(screen, QRect(corner, size)));
    }

    // A screen too small for any side: on the screen, over as little of the
    // window as it can be.
    void noRoomBesideCoversTheLeast()
    {
        const QRect screen(0, 0, 800, 600);
        const QRect anchor(20, 100, 747, 391);
        const QSize size(440, 254);
        const QPoint corner = ::positionBeside(anchor, size, screen);
        QVERIFY(inside(screen, QRect(corner, size)));
        // Below, pushed up to the screen's bottom edge: 145 rows over the window.
        QCOMPARE(corner, QPoint(20, 346));
    }

    void positionCentred_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("centred") << QRect(100, 100, 747, 391) << QPoint(196, 146);
        QTest::newRow("kept on the screen") << QRect(-300, -200, 747, 391) << QPoint(0, 0);
    }
    void positionCentred()
    {
        QFETCH(QRect, anchor);
        QFETCH(QPoint, expected);
        QCOMPARE(::positionCentred(anchor, QSize(555, 298), kScreen), expected);
    }

    // A job with live preview starts: the Preview window opens beside the
    // main window, not over its Pause and Cancel buttons.
    void previewBesideTheWindowWhenAJobStarts()
    {
        Fixture f;
        f.setUp();
        Morvantix &w = *f.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.ui->EnablePreviewCB->setChecked(true);
        JobShape shape;
        shape.duration = QTime(0, 0, 2);
        addJob(w, makeSource(f.media + "/src.mkv", false, 2), f.media + "/out", shape);
        w.ui->StartBttn->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.previewDialog->isVisible(), 60000);
        const QRect preview = w.previewDialog->frameGeometry();
        // clang-format off
        QVERIFY2(!preview.intersects(w.frameGeometry()),
                 qPrintable(QStringLiteral("%1 over %2").arg(QDebug::toString(preview),
                                                              QDebug::toString(w.frameGeometry()))));
        // clang-format on
        QVERIFY(inside(kScreen, preview));
        QVERIFY(w.previewDialog->testAttribute(Qt::WA_Moved));
        // To the right, where this screen has room.
        QVERIFY(preview.left() > w.frameGeometry().right());
        QVERIFY(runQueue(w));
        f.tearDown();
    }

    // The "Preview" button: beside the window wherever the window is.
    void previewButtonPlacesItBeside_data()
    {
        QTest::addColumn<QPoint>("window");
        QTest::addColumn<QString>("side");
        QTest::newRow("room on the right") << QPoint(100, 100) << "right";
        QTest::newRow("window at the right edge") << QPoint(1173, 100) << "below";
        QTest::newRow("window at the bottom right") << QPoint(1173, 689) << "left";
    }
    void previewButtonPlacesItBeside()
    {
        QFETCH(QPoint, window);
        QFETCH(QString, side);
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        auto w = startupwindow::makeWindow();
        w->move(window);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->ui->PreviewBttn->setEnabled(true);
        w->ui->PreviewBttn->click();
        QVERIFY(w->previewDialog->isVisible());
        const QRect main = w->frameGeometry();
        const QRect preview = w->previewDialog->frameGeometry();
        QVERIFY(!preview.intersects(main));
        QVERIFY(inside(kScreen, preview));
        if (side == QLatin1String("right"))
            QVERIFY(preview.left() > main.right());
        else if (side == QLatin1String("below"))
            QVERIFY(preview.top() > main.bottom());
        else
            QVERIFY(preview.right() < main.left());
        // Open already: pressing again leaves it where it is.
        w->previewDialog->move(preview.topLeft() + QPoint(5, 5));
        const QPoint moved = w->previewDialog->frameGeometry().topLeft();
        w->ui->PreviewBttn->click();
        QCOMPARE(w->previewDialog->frameGeometry().topLeft(), moved);
    }

    void dialogWaitsUntilItsWindowIsOnTheScreen();

    // The Update dialog is a window of the main window, centred on it.
    void updateDialogCentredOnTheWindow()
    {
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        UpdateServer server("Version=9.9.9\nNotes\n");
        qputenv("MORVANTIX_UPDATE_URL", server.url());
        auto w = startupwindow::makeWindow();
        w->move(900, 500);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTRY_VERIFY(w->updateDialog && w->updateDialog->isVisible());
        Update *dialog = w->updateDialog;
        QCOMPARE(dialog->parentWidget(), w.get());
        QVERIFY(dialog->isWindow());
        // Placed by the program (a position the window manager is told to
        // keep), not left to the window system's own placement.
        QVERIFY(dialog->testAttribute(Qt::WA_Moved));
        QVERIFY(centredOn(dialog->frameGeometry(), w->frameGeometry()));
        dialog->remindButton()->click();
    }
};

// A window just shown is not yet where the window manager puts it: a dialog
// offered then waits until the window is on the screen, and is centred on
// the window's place there.
void TestDialogPlacement::dialogWaitsUntilItsWindowIsOnTheScreen()
{
    QWidget window;
    window.resize(743, 387);
    window.show();
    QVERIFY(!window.windowHandle()->isExposed());
    auto *dialog = new QDialog(&window);
    dialog->resize(551, 294);
    showCentredOn(dialog, &window);
    QVERIFY(!dialog->isVisible());
    window.move(400, 300); // where the window manager puts it
    QTRY_VERIFY(dialog->isVisible());
    QVERIFY(centredOn(dialog->frameGeometry(), window.frameGeometry()));
    // A window on the screen already: at once.
    auto *second = new QDialog(&window);
    showCentredOn(second, &window);
    QVERIFY(second->isVisible());
}

int main(int argc, char **argv)
{
    // The offscreen platform with one screen of a desktop's size and frames
    // around its windows.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(R"({"windowFrameMargins": true, "screens": [{"name": "desktop", "x": 0, "y": 0,
                  "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96,
                  "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QApplication app(argc, argv);
    TestDialogPlacement test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dialogplacement.moc"
