// The FFmpeg filter page: the resize size kept in the source's aspect ratio
// (with the upscaling size of the VapourSynth tab, whose lock is the same),
// the lists that follow their check boxes, and the resize and upscaling
// groups that exclude each other.
#include "statewindow.h"
#include "testenv.h"

#include "forms/formstates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QSpinBox>
#include <QtTest>

using namespace statewindow;

class TestFilterSlots : public QObject
{
    Q_OBJECT

    testenv::IsolatedHome home;
    std::unique_ptr<Morvantix> w;
    MainWindowUi *ui = nullptr;

private slots:
    void initTestCase() { QVERIFY(home.isValid()); }

    void init()
    {
        w = makeWindow();
        ui = w->ui;
    }

    void cleanup()
    {
        w.reset();
        clearProbe();
    }

    void afterStartup()
    {
        QVERIFY(ui->AutoAdjResCB->isChecked());
        QCOMPARE(ui->AutoAdjResDD->currentIndex(), 1);
        QVERIFY(enabledFlag(ui->AutoAdjResDD));
        QVERIFY(!enabledFlag(ui->WidthNUD));
        QVERIFY(enabledFlag(ui->HeightNUD));
        QVERIFY(!enabledFlag(ui->FlipDD));
        QVERIFY(!enabledFlag(ui->ResizeAlgoDD));
        QVERIFY(!ui->ResizeGB->isChecked() && ui->ResizeGB->isEnabled());
        QVERIFY(!ui->UpscalingGB->isChecked() && ui->UpscalingGB->isEnabled());

        ui->ResizeGB->setChecked(true);
        QVERIFY(childrenEnabledExcept(ui->ResizeGB, {ui->WidthNUD, ui->ResizeAlgoDD}));
        ui->RotateGB->setChecked(true);
        QVERIFY(childrenEnabledExcept(ui->RotateGB, {ui->FlipDD}));
    }

    // The two size locks, the resize size's and the upscaling size's, are
    // one lock (formstates::SizeLock) on two pairs of boxes.
    void aspectRatio_data()
    {
        QTest::addColumn<QString>("pair"); // "resize" or "upscaling"
        QTest::addColumn<int>("sourceWidth");
        QTest::addColumn<int>("sourceHeight");
        QTest::addColumn<int>("following"); // 0 the height follows, 1 the width
        QTest::addColumn<int>("setValue");
        QTest::addColumn<int>("followingValue");
        // clang-format off
        QTest::newRow("resize: 1080p, width set") << "resize" << 1920 << 1080 << 0 << 1280 << 720;
        QTest::newRow("resize: 1080p, height set") << "resize" << 1920 << 1080 << 1 << 720 << 1280;
        QTest::newRow("resize: 1280x536 truncates to 1919") << "resize" << 1280 << 536 << 1 << 804 << 1919;
        QTest::newRow("resize: 1920x800 keeps the odd 533") << "resize" << 1920 << 800 << 0 << 1280 << 533;
        QTest::newRow("upscaling: 1080p, width 2560") << "upscaling" << 1920 << 1080 << 0 << 2560 << 1440;
        QTest::newRow("upscaling: 1080p, height 2160") << "upscaling" << 1920 << 1080 << 1 << 2160 << 3840;
        QTest::newRow("upscaling: 854x480 truncates") << "upscaling" << 854 << 480 << 0 << 1708 << 959;
        // clang-format on
    }

    void aspectRatio()
    {
        QFETCH(QString, pair);
        QFETCH(int, sourceWidth);
        QFETCH(int, sourceHeight);
        QFETCH(int, following);
        QFETCH(int, setValue);
        QFETCH(int, followingValue);

        const bool resize = pair == QLatin1String("resize");
        QGroupBox *group = resize ? ui->ResizeGB : ui->UpscalingGB;
        const formstates::SizeLock lock =
            resize ? formstates::SizeLock{ui->AutoAdjResCB, ui->AutoAdjResDD, ui->WidthNUD, ui->HeightNUD}
                   : formstates::SizeLock{ui->AutoAdjCB, ui->AutoAdjDD, ui->Width2xNUD, ui->Height2xNUD};
        group->setChecked(true);
        setProbe(*w, sourceWidth, sourceHeight, QStringLiteral("25"));
        lock.side->setCurrentIndex(following);
        QSpinBox *driving = following == 0 ? lock.width : lock.height;
        QSpinBox *follower = following == 0 ? lock.height : lock.width;
        QVERIFY(!enabledFlag(follower));
        QVERIFY(enabledFlag(driving));
        driving->setValue(setValue);
        QCOMPARE(follower->value(), followingValue);
        QCOMPARE(driving->value(), setValue);

        // Switching the side or the lock recomputes nothing.
        lock.side->setCurrentIndex(1 - following);
        lock.lock->setChecked(false);
        lock.lock->setChecked(true);
        QCOMPARE(follower->value(), followingValue);
        QCOMPARE(driving->value(), setValue);
    }

    void lockOff()
    {
        ui->ResizeGB->setChecked(true);
        setProbe(*w, 1920, 1080, QStringLiteral("25"));
        ui->AutoAdjResCB->setChecked(false);
        QVERIFY(enabledFlag(ui->WidthNUD));
        QVERIFY(enabledFlag(ui->HeightNUD));
        QVERIFY(!enabledFlag(ui->AutoAdjResDD));
        ui->WidthNUD->setValue(1000);
        QCOMPARE(ui->HeightNUD->value(), 1080);
        ui->HeightNUD->setValue(700);
        QCOMPARE(ui->WidthNUD->value(), 1000);

        // Switching the lock on recomputes nothing; the next change does.
        ui->AutoAdjResCB->setChecked(true);
        QCOMPARE(ui->WidthNUD->value(), 1000);
        QCOMPARE(ui->HeightNUD->value(), 700);
        QVERIFY(!enabledFlag(ui->WidthNUD));
        ui->HeightNUD->setValue(720);
        QCOMPARE(ui->WidthNUD->value(), 1280);
    }

    void unknownSourceSize_data()
    {
        QTest::addColumn<int>("sourceWidth");
        QTest::addColumn<int>("sourceHeight");
        QTest::newRow("nothing probed") << 0 << 0;
        QTest::newRow("no height") << 1920 << 0;
        QTest::newRow("no width") << 0 << 1080;
    }

    void unknownSourceSize()
    {
        QFETCH(int, sourceWidth);
        QFETCH(int, sourceHeight);
        ui->ResizeGB->setChecked(true);
        setProbe(*w, sourceWidth, sourceHeight, QString());
        for (int following : {0, 1}) {
            ui->AutoAdjResDD->setCurrentIndex(following);
            QSpinBox *driving = following == 0 ? ui->WidthNUD : ui->HeightNUD;
            QSpinBox *follower = following == 0 ? ui->HeightNUD : ui->WidthNUD;
            const int before = follower->value();
            driving->setValue(driving->value() - 100);
            QCOMPARE(follower->value(), before);
        }
    }

    void programSetsLockedBoxes_data()
    {
        QTest::addColumn<int>("sourceWidth");
        QTest::addColumn<int>("sourceHeight");
        QTest::addColumn<int>("widthMaximum");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("16:9") << 1920 << 1080 << 1280 << 1280 << 720;
        // Truncation cannot return to 1000: the derived height must not
        // derive the width back, or both shrink down to their minima.
        QTest::newRow("1280x536") << 1280 << 536 << 1000 << 1000 << 418;
    }

    void programSetsLockedBoxes()
    {
        QFETCH(int, sourceWidth);
        QFETCH(int, sourceHeight);
        QFETCH(int, widthMaximum);
        QFETCH(int, width);
        QFETCH(int, height);

        // The group is off, so both boxes count as followers; a maximum
        // lowered below the value (as the codec switch does) adjusts the other.
        QVERIFY(!ui->ResizeGB->isChecked());
        setProbe(*w, sourceWidth, sourceHeight, QStringLiteral("25"));
        ui->WidthNUD->setMaximum(widthMaximum);
        QCOMPARE(ui->WidthNUD->value(), width);
        QCOMPARE(ui->HeightNUD->value(), height);
    }

    void listFollowsCheckBox_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("list");
        // clang-format off
        QTest::newRow("algorithm") << "ResizeAlgoCB" << "ResizeAlgoDD";
        QTest::newRow("flip") << "FlipCB" << "FlipDD";
        // clang-format on
    }

    void listFollowsCheckBox()
    {
        QFETCH(QString, box);
        QFETCH(QString, list);
        auto *check = w->findChild<QCheckBox *>(box);
        auto *combo = w->findChild<QComboBox *>(list);
        QVERIFY(check && combo);
        check->setChecked(true);
        QVERIFY(enabledFlag(combo));
        combo->setCurrentIndex(1);
        check->setChecked(false);
        QVERIFY(!enabledFlag(combo));
        QCOMPARE(combo->currentIndex(), 1);
    }

    void resizeAndUpscalingExclude_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // clang-format off
        QTest::newRow("upscaling, then resize") << "UpscalingGB" << "ResizeGB";
        QTest::newRow("resize, then upscaling") << "ResizeGB" << "UpscalingGB";
        // clang-format on
    }

    void resizeAndUpscalingExclude()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        auto *a = w->findChild<QGroupBox *>(first);
        auto *b = w->findChild<QGroupBox *>(second);
        QVERIFY(a && b);

        a->setChecked(true);
        QVERIFY(!b->isChecked());
        QVERIFY(!b->isEnabled());
        a->setChecked(false);
        QVERIFY(!b->isChecked());
        QVERIFY(b->isEnabled());

        // Whatever the order of programmatic changes (preferences, say), at
        // most one group is on and the other one is then disabled.
        a->setChecked(true);
        b->setChecked(true);
        QVERIFY(b->isChecked() && b->isEnabled());
        QVERIFY(!a->isChecked() && !a->isEnabled());
    }
};

QTEST_MAIN(TestFilterSlots)
#include "tst_filterslots.moc"
