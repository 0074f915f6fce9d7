// Preferences: what the first start stores, each control writing its key at
// once and coming back after a restart, the destructive-option confirmation,
// and the saved job lists read back at start-up.
#include "startupwindow.h"
#include "testenv.h"

#include "app/settingsstore.h"
#include "queue/jobmodel.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>

namespace {
// The saved queue lies in the same store, so this list is what separates preference keys from the
// queue's keys.
const QStringList kPreferenceKeys{"delsource", "errormsg", "updateopt", "genout", "nextjob",
                                  "jobs", "fps", "bitrate", "timeleft", "timer",
                                  "percent", "dgpu", "gpu1", "gpu2", "threads",
                                  "preview", "update"};

// Reads the store through a QSettings of its own rather than through the window, so it shows what
// was really stored. The keys are sorted so that a test can compare the whole list.
QStringList storedPreferenceKeys()
{
    QSettings s(QString::fromLatin1(SettingsOrganization), QString::fromLatin1(SettingsApplication));
    QStringList keys;
    for (const QString &k : s.allKeys()) {
        if (kPreferenceKeys.contains(k))
            keys << k;
    }
    keys.sort();
    return keys;
}

// Compared character for character with the text of the message box, so a change of wording has to
// be made here and in the program together.
const QString kDelSourceQuestion = QStringLiteral(
    "This option is destructive as it deletes the source video after a successful encode. It "
    "will stay enabled until you disable it, even if you close and reopen Morvantix. Would you "
    "still like to enable this option anyway?\n\nRemember: the Morvantix developers are never "
    "held reponsible for the loss of information due to distructive behaviors in Morvantix.");
// Three saved jobs: a re-encoding job with its script, a copy job (which
// needs none) and one whose input has gone.
void writeSavedQueue(const QString &home, int keepLengthOf = -1)
{
    // Call this once the isolated home exists and before the window is made: the lists go into the
    // current settings store, and the window reads them while it starts.
    const QString data = home + QStringLiteral("/AppData/Local/Morvantix");
    QDir(data).mkpath(QStringLiteral("job-1200001"));
    QDir(data).mkpath(QStringLiteral("job-1200031"));
    QFile script(data + QStringLiteral("/job-1200001/1200001.vpy"));
    // An empty script will do: savedQueueIsRestored gets this job back with it. A QVERIFY that
    // fails here leaves only this function, so callers have to check currentTestFailed themselves.
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.close();
    // This job gets its script too, which leaves the missing input as the one reason for dropping
    // it.
    QFile gone(data + QStringLiteral("/job-1200031/1200031.vpy"));
    QVERIFY(gone.open(QIODevice::WriteOnly));
    gone.close();
    // Real but tiny clips: one second at 5 frames a second. An empty path means that the clip
    // could not be made, which is checked below.
    const QString a = testenv::makeClip(home + "/a.mkv", {"testsrc2=size=64x48:rate=5:duration=1"});
    const QString b = testenv::makeClip(home + "/b.mkv", {"testsrc2=size=64x48:rate=5:duration=1"});
    QVERIFY(!a.isEmpty() && !b.isEmpty());
    // Writes one list under one key; the entries at the same index in all the lists make up one
    // job. Only "fr" is ever shortened, and only for a length of 0 or more: with 1, {"25",
    // "23.976", "30"} is stored as {"25"}, while the default of -1 stores it whole.
    auto cut = [keepLengthOf](QVariantList list, const char *key) {
        if (keepLengthOf >= 0 && QByteArray(key) == "fr")
            list = list.mid(0, keepLengthOf);
        writeSetting(QString::fromLatin1(key), list);
    };
    cut({QStringLiteral("1200001"), QStringLiteral("1200011"), QStringLiteral("1200031")}, "jobid");
    // gone.mkv is never created; it is the input that has gone.
    cut({a, b, home + "/gone.mkv"}, "input");
    cut({QStringLiteral("/a-out.mp4"), QStringLiteral("/b-out.mp4"), QStringLiteral("/c.mp4")}, "output");
    cut({QStringLiteral("/t/1200001.mkv"), QStringLiteral("/t/1200011.mkv"), QStringLiteral("/t/1200031.mkv")}, "temp");
    cut({QStringLiteral("Waiting"), QStringLiteral("Finished"), QStringLiteral("Failed")}, "state");
    // Each job's arguments are a list inside the list, wrapped as one QVariant per job so that
    // this list has three entries like the others.
    cut({QVariant(QStringList{"-i", "-", "-c:v", "libx264"}), QVariant(QStringList{"-i", b, "-c:v", "copy"}),
         QVariant(QStringList{"-i", "-"})},
        "arguments");
    cut({QVariant(QStringList{"-c:a", "copy"}), QVariant(QStringList{}), QVariant(QStringList{})}, "audargs");
    // The copy job holds the plain string "novs" where the others hold a list of arguments, so
    // code that reads "vs" has to cope with both types.
    cut({QVariant(QStringList{"-c", "y4m"}), QStringLiteral("novs"), QVariant(QStringList{"-c", "y4m"})}, "vs");
    // The invalid QTime is a duration that is not known; it still takes up the second job's place,
    // so the third duration stays with the third job.
    cut({QTime(0, 0, 1, 500), QTime(), QTime(0, 0, 2)}, "dur");
    cut({QStringLiteral("25"), QStringLiteral("23.976"), QStringLiteral("30")}, "fr");
}

} // namespace

class TestPreferences : public QObject
{
    Q_OBJECT
private slots:
    void firstStartStoresOnlyPreviewAndGpu2()
    {
        // The order of these declarations matters in every test here: locals are destroyed in
        // reverse, so the window goes while the hooks and the isolated home still exist.
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        auto w = startupwindow::makeWindow();
        // The other 15 keys must stay absent: merely showing a default must not store it.
        QCOMPARE(storedPreferenceKeys(), QStringList({"gpu2", "preview"}));
        // Beside them only the (empty) saved queue.
        QSettings settings(QString::fromLatin1(SettingsOrganization), QString::fromLatin1(SettingsApplication));
        QStringList all = settings.allKeys();
        all.sort();
        // Ten queue lists and the two preferences, in sorted order. The queue keys exist although
        // no job has been added.
        QCOMPARE(all, QStringList({"arguments", "audargs", "dur", "fr", "gpu2", "input", "jobid",
                                   "output", "preview", "state", "temp", "vs"}));
        QCOMPARE(settings.value("jobid").toList(), QVariantList());
        QCOMPARE(readSetting("preview").toBool(), true);
        QCOMPARE(readSetting("gpu2").toInt(), 1);
        QVERIFY(w->ui->PreviewBttn->isEnabled());
        QCOMPARE(w->ui->GPU2IDNUD->value(), 1);
        QVERIFY(hooks.boxes().isEmpty());
    }

    void controlWritesAtOnceAndIsRestored_data()
    {
        // The control is given by its object name, which findChild looks up, so renaming a widget
        // in the form breaks its row.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("key");
        // A QVariant column lets rows with a bool and rows with a number share one test.
        QTest::addColumn<QVariant>("value");
        // Check boxes and the group box get the opposite of the default,
        // the number boxes another number.
        // clang-format off
        QTest::newRow("errormsg") << "ErrorMessageCB" << "errormsg" << QVariant(false);
        QTest::newRow("updateopt") << "UpdateOptCB" << "updateopt" << QVariant(false);
        QTest::newRow("genout") << "GenerateOutCB" << "genout" << QVariant(true);
        QTest::newRow("nextjob") << "NotificationCB" << "nextjob" << QVariant(false);
        QTest::newRow("jobs") << "JobsCB" << "jobs" << QVariant(false);
        QTest::newRow("fps") << "FPSCB" << "fps" << QVariant(false);
        QTest::newRow("bitrate") << "BitrateCB" << "bitrate" << QVariant(false);
        QTest::newRow("timeleft") << "TimeLeftCB" << "timeleft" << QVariant(false);
        QTest::newRow("timer") << "TimeElapsedCB" << "timer" << QVariant(false);
        QTest::newRow("percent") << "PercentageCB" << "percent" << QVariant(false);
        QTest::newRow("dgpu") << "MultiGPUGB" << "dgpu" << QVariant(true);
        QTest::newRow("gpu1") << "GPU1IDNUD" << "gpu1" << QVariant(5);
        // The first start stores 1 for this key, so 3 shows that the control's own value was
        // written.
        QTest::newRow("gpu2") << "GPU2IDNUD" << "gpu2" << QVariant(3);
        QTest::newRow("threads") << "LimitThreadsCB" << "threads" << QVariant(true);
        QTest::newRow("preview") << "EnablePreviewCB" << "preview" << QVariant(false);
        // Turning this option on raises the confirmation question. The test sets no answer of its
        // own, so the row depends on the hooks answering in favour by default.
        QTest::newRow("delsource") << "AutoDelSourceCB" << "delsource" << QVariant(true);
        // clang-format on
    }
    void controlWritesAtOnceAndIsRestored()
    {
        QFETCH(QString, control);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        // Sets the control as a user's change would, through the widget's setter, so its change
        // signal does the writing. The casts pick the kind of widget: check box and group box take
        // a bool, the number box an int.
        auto set = [&](Morvantix &w, const QVariant &v) {
            QObject *o = w.findChild<QObject *>(control);
            QVERIFY(o);
            if (auto *cb = qobject_cast<QCheckBox *>(o))
                cb->setChecked(v.toBool());
            else if (auto *gb = qobject_cast<QGroupBox *>(o))
                gb->setChecked(v.toBool());
            else if (auto *sb = qobject_cast<QSpinBox *>(o))
                sb->setValue(v.toInt());
        };
        // The counterpart of set. It returns a bool or an int, the same types as in the table, so
        // the result can be compared with value directly.
        auto current = [&](Morvantix &w) -> QVariant {
            QObject *o = w.findChild<QObject *>(control);
            if (auto *cb = qobject_cast<QCheckBox *>(o))
                return cb->isChecked();
            if (auto *gb = qobject_cast<QGroupBox *>(o))
                return gb->isChecked();
            return qobject_cast<QSpinBox *>(o)->value();
        };

        auto w = startupwindow::makeWindow();
        set(*w, value);
        // Nothing runs between the change and this line, neither an event loop nor the closing of
        // the window, so the write must have happened inside the change itself.
        QCOMPARE(readSetting(key), value);
        // The first window has to go before the next is made. Without this, the assignment below
        // would build the second window first and destroy the old one afterwards, which is not a
        // restart.
        w.reset();

        w = startupwindow::makeWindow();
        QCOMPARE(current(*w), value);
        // Restoring sets the controls again, and that must not alter what is stored.
        QCOMPARE(readSetting(key), value);
    }

    void delSourceAsksBeforeTurningOn_data()
    {
        // The button travels as an int and is turned back into a StandardButton where the hook
        // answers.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("on");
        QTest::newRow("yes") << int(QMessageBox::Yes) << true;
        QTest::newRow("no") << int(QMessageBox::No) << false;
    }
    void delSourceAsksBeforeTurningOn()
    {
        QFETCH(int, answer);
        QFETCH(bool, on);
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        // The hook answers in place of the user, so no box waits for a click.
        hooks.answer = [answer](const MessageBoxRequest &) {
            return QMessageBox::StandardButton(answer);
        };
        auto w = startupwindow::makeWindow();
        // With nothing stored the start asks nothing, so the one box counted below comes from the
        // click.
        QVERIFY(hooks.boxes().isEmpty());
        // The question is asked and answered inside setChecked, so the box and the stored key are
        // final when it returns.
        w->ui->AutoDelSourceCB->setChecked(true);
        QCOMPARE(hooks.boxes().size(), 1);
        QCOMPARE(hooks.boxes()[0].kind, int(WarningBox));
        QCOMPARE(hooks.boxes()[0].title, QStringLiteral("Warning"));
        QCOMPARE(hooks.boxes()[0].text, kDelSourceQuestion);
        QCOMPARE(hooks.boxes()[0].buttons, QMessageBox::Yes | QMessageBox::No);
        // After No the check box must have gone back to off by itself, and the stored value with
        // it.
        QCOMPARE(w->ui->AutoDelSourceCB->isChecked(), on);
        QCOMPARE(readSetting("delsource").toBool(), on);

        // Switching off asks nothing.
        clearRecordedMessageBoxes();
        w->ui->AutoDelSourceCB->setChecked(false);
        QVERIFY(hooks.boxes().isEmpty());
        QCOMPARE(readSetting("delsource").toBool(), false);
    }

    void storedDelSourceAsksAtEveryStart()
    {
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        // Stored before the window exists, as if an earlier run had left the option on.
        writeSetting("delsource", true);
        // The answer has to be in place before makeWindow, because the question comes up while the
        // window starts.
        hooks.answer = [](const MessageBoxRequest &) { return QMessageBox::Yes; };
        auto w = startupwindow::makeWindow();
        QCOMPARE(hooks.boxTexts(), QStringList({kDelSourceQuestion}));
        QVERIFY(w->ui->AutoDelSourceCB->isChecked());
        // Yes kept the stored value at true, which is what makes the second start ask again.
        w.reset();
        clearRecordedMessageBoxes();
        hooks.answer = [](const MessageBoxRequest &) { return QMessageBox::No; };
        w = startupwindow::makeWindow();
        QCOMPARE(hooks.boxTexts(), QStringList({kDelSourceQuestion}));
        QVERIFY(!w->ui->AutoDelSourceCB->isChecked());
        // A No at start-up is stored as well, not just shown, so a later start finds the option
        // off.
        QCOMPARE(readSetting("delsource").toBool(), false);
    }

    void sideEffectsOfTheWriters()
    {
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        auto w = startupwindow::makeWindow();
        QVERIFY(!w->ui->LimitThreadsNUD->isEnabled());
        // The number box follows the check box both ways: it can be edited only while the limit is
        // on.
        w->ui->LimitThreadsCB->setChecked(true);
        QVERIFY(w->ui->LimitThreadsNUD->isEnabled());
        w->ui->LimitThreadsCB->setChecked(false);
        QVERIFY(!w->ui->LimitThreadsNUD->isEnabled());
        QCOMPARE(readSetting("threads").toBool(), false);

        // The preview is on after a first start, so it is switched off first; setting a box to the
        // state it already has emits no signal and would test nothing.
        w->ui->EnablePreviewCB->setChecked(false);
        QVERIFY(!w->ui->PreviewBttn->isEnabled());
        w->ui->EnablePreviewCB->setChecked(true);
        QVERIFY(w->ui->PreviewBttn->isEnabled());
    }

    void storedThreadsEnablesTheLimitAtStart()
    {
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        // No control is touched in this test, so the number box can only have been enabled by
        // reading the stored value.
        writeSetting("threads", true);
        auto w = startupwindow::makeWindow();
        QVERIFY(w->ui->LimitThreadsCB->isChecked());
        QVERIFY(w->ui->LimitThreadsNUD->isEnabled());
    }

    void savedQueueIsRestored()
    {
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        writeSavedQueue(home.path());
        // A failed check inside writeSavedQueue ends that function but not this test, so the test
        // stops here rather than run on a half-written queue.
        if (QTest::currentTestFailed())
            return;
        const QString a = home.path() + "/a.mkv";
        const QString b = home.path() + "/b.mkv";

        auto w = startupwindow::makeWindow();
        // The lists as read back, less the job whose input has gone.
        QCOMPARE(*w->jobIds, QStringList({"1200001", "1200011"}));
        // Each list must have lost its third entry. If one kept it, the lists would no longer
        // describe the same job at the same index.
        QCOMPARE(*w->jobInputs, QStringList({a, b}));
        QCOMPARE(*w->jobOutputs, QStringList({"/a-out.mp4", "/b-out.mp4"}));
        QCOMPARE(*w->jobTemps, QStringList({"/t/1200001.mkv", "/t/1200011.mkv"}));
        QCOMPARE(*w->jobStates, QStringList({"Waiting", "Finished"}));
        QCOMPARE(w->jobVideoArgs.size(), 2);
        QCOMPARE(w->jobVideoArgs[0].toStringList(), QStringList({"-i", "-", "-c:v", "libx264"}));
        QCOMPARE(w->jobAudioArgs[0].toStringList(), QStringList({"-c:a", "copy"}));
        QCOMPARE(w->jobVsArgs[0].toStringList(), QStringList({"-c", "y4m"}));
        // The marker of the copy job comes back as a string, not as a list with one entry.
        QCOMPARE(w->jobVsArgs[1].toString(), QStringLiteral("novs"));
        // These two lists are not reached through the window, yet they are indexed like the
        // window's own lists and have to drop the same job.
        QCOMPARE(jobDurations, QList<Duration>({QTime(0, 0, 1, 500), QTime()}));
        QCOMPARE(jobFrameRates, QStringList({"25", "23.976"}));

        // The table shows them with their stored status.
        QTableWidget *table = w->ui->JobQueue;
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("1200001"));
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("Waiting"));
        // No progress is saved, so this column is worked out from the status: Waiting gives 0%,
        // Finished gives 100%.
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("0%"));
        QCOMPARE(table->item(1, 0)->text(), QStringLiteral("1200011"));
        QCOMPARE(table->item(1, 1)->text(), QStringLiteral("Finished"));
        QCOMPARE(table->item(1, 2)->text(), QStringLiteral("100%"));
        const QStringList lines = startupwindow::logLines(*w);
        QVERIFY(lines.contains("Loaded job 1200001 from backup successfully."));
        QVERIFY(lines.contains("Loaded job 1200011 from backup successfully."));
        // contains on a string list matches whole lines, so the wording must agree exactly.
        QVERIFY(lines.contains("Error: Job 1200031 automatically removed from job queue because either the source file or VapourSynth script file is missing or does not exist."));
        // The dropped job's folder is gone, the others stay.
        QTRY_VERIFY(!QDir(home.path() + "/AppData/Local/Morvantix/job-1200031").exists());
        // Only the dropped job may lose its folder; the waiting job still needs its script.
        QVERIFY(QFile::exists(home.path() + "/AppData/Local/Morvantix/job-1200001/1200001.vpy"));

        // The store holds the queue as restored, and the next start shows it again.
        QCOMPARE(readSetting("jobid").toList(), QVariantList({"1200001", "1200011"}));
        QCOMPARE(readSetting("state").toList(), QVariantList({"Waiting", "Finished"}));
        w.reset();
        w = startupwindow::makeWindow();
        // Still two rows: the cleaned lists were stored, so the dropped job does not come back.
        QCOMPARE(w->ui->JobQueue->rowCount(), 2);
        QCOMPARE(*w->jobIds, QStringList({"1200001", "1200011"}));
    }

    void savedListsOfDifferentLengths()
    {
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        // "fr" holds one job only: the jobs the other lists describe beyond
        // it are incomplete.
        writeSavedQueue(home.path(), 1);
        if (QTest::currentTestFailed())
            return;
        auto w = startupwindow::makeWindow();
        // Job 1200011 has its input and needs no script, so it is left out here only because it
        // has no frame rate.
        QCOMPARE(*w->jobIds, QStringList({"1200001"}));
        QCOMPARE(w->ui->JobQueue->rowCount(), 1);
        QCOMPARE(w->jobVideoArgs.size(), 1);
        // The longer lists are cut to the same single job, or their later entries would belong to
        // no row.
        QCOMPARE(jobDurations.size(), 1);
        const QString log = startupwindow::logLines(*w).join('\n');
        // Jobs left out are named in the log, so they do not vanish without a word.
        QVERIFY(log.contains("1200011"));
        QVERIFY(log.contains("1200031"));
        QCOMPARE(readSetting("jobid").toList(), QVariantList({"1200001"}));
    }

    // A duration of a day or more is restored and saved again as it was
    // read; one below a day keeps the stored form of the earlier program,
    // which reads the longer one as unknown (as it read none at all).
    void longDurationRoundTrip()
    {
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        writeSavedQueue(home.path());
        if (QTest::currentTestFailed())
            return;
        // 30 hours and 250 milliseconds: more than a QTime can hold, as that ends at 23:59:59.999.
        const Duration thirtyHours = Duration::fromParts(30, 0, 0, 250);
        // Replaces only the durations that writeSavedQueue stored. The third entry belongs to the
        // job without an input and disappears with it, so two are expected below.
        writeSetting("dur", QVariantList{thirtyHours.toStored(), QTime(0, 0, 1, 500), QTime()});
        auto w = startupwindow::makeWindow();
        QCOMPARE(jobDurations, QList<Duration>({thirtyHours, QTime(0, 0, 1, 500)}));
        // Saves the restored lists explicitly, so that the values read next have been through a
        // full load and save.
        w->syncSavedJobLists();
        QVERIFY(w->saveJobQueue());
        const QVariantList stored = readSetting("dur").toList();
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.at(0).toString(), QStringLiteral("30:00:00.250"));
        // The short duration must keep its type, not just its value: a string such as
        // "00:00:01.500" would fail here.
        QCOMPARE(stored.at(1).typeId(), int(QMetaType::QTime));
        QCOMPARE(stored.at(1).toTime(), QTime(0, 0, 1, 500));
        // Hour 30 is outside the range of a QTime, so converting the string gives an invalid time.
        QVERIFY(!stored.at(0).toTime().isValid()); // the earlier program's reading
        QCOMPARE(Duration::fromStored(stored.at(0)), thirtyHours);
    }
};

QTEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
