// The questions whose Yes deletes, cancels or turns on deleting: asked in
// real boxes, No is their default button and their escape answer, so that a
// stray Enter or Escape keeps the queue, the running job and the settings as
// they were.
#include "jobqueuefixture.h"
#include "realboxes.h"

#include "queue/jobrun.h"

#include <QCheckBox>

#include <functional>

using namespace jobqueue;

namespace {

struct Question
{
    const char *name;
    QString title;
    QString text;
    // Opens the question in the window that `Session::open` made.
    std::function<void(Session &)> ask;
};

const QString CancelTitle = QStringLiteral("Cancel confirmation");

QList<Question> questions()
{
    auto slot = [](const char *name) {
        return [name](Session &s) { QVERIFY(s.call(name)); };
    };
    return {
        {"cancel the selected job", CancelTitle,
         "Are you sure you want to cancel the selected job? All progress will be lost.",
         [](Session &s) {
             s.w->jobMenuRow = 1;
             QVERIFY(s.call("cancelClick"));
         }},
        {"cancel the running job", CancelTitle,
         "Are you sure you want to cancel the currently running job? All current progress will "
         "be lost.",
         slot("cancelMain")},
        {"cancel all jobs", CancelTitle,
         "Are you sure you want to cancel ALL jobs? All curent progress will be lost.",
         slot("cancelAllClick")},
        {"clear saved data", QStringLiteral("Warning"),
         "Clearing the saved data will remove ALL inactive jobs in the queue. Continue?",
         slot("clearBttn")},
        {"delete the source after each encode", QStringLiteral("Warning"),
         "This option is destructive as it deletes the source video after a successful encode. "
         "It will stay enabled until you disable it, even if you close and reopen Morvantix. "
         "Would you still like to enable this option anyway?\n\nRemember: the Morvantix "
         "developers are never held reponsible for the loss of information due to distructive "
         "behaviors in Morvantix.",
         [](Session &s) { s.w->ui->AutoDelSourceCB->setChecked(true); }},
    };
}

} // namespace

class TestQuestions : public QObject, private Session
{
    Q_OBJECT

    QProcess *encoder = nullptr;

    // Everything a Yes would change: the queue, its stored copy, the
    // running encoder and the source-deletion setting.
    QString state() const
    {
        QStringList statuses;
        for (int row = 0; row < w->jobCount(); ++row)
            statuses << w->jobStatus(row);
        return QStringLiteral("jobs %1; statuses %2; stored %3; encoder %4; delete source %5/%6")
            .arg(w->jobIds->join(','), statuses.join(','),
                 readSetting(QStringLiteral("state")).toStringList().join(','))
            .arg(int(encoder->state()))
            .arg(w->ui->AutoDelSourceCB->isChecked())
            .arg(readSetting(QStringLiteral("delsource"), false).toBool());
    }

private slots:
    void init()
    {
        open();
        // A running job between a finished and a waiting one, as the worker
        // runs it.
        addJobs(*w, home->path(), {JobFinished, JobActive, JobWaiting});
        encoder = longRun();
        w->loader->encodeProcess = encoder;
        w->jobRun->setRow(1);
    }
    void cleanup()
    {
        if (w && w->loader)
            w->loader->encodeProcess = nullptr;
        if (encoder) {
            encoder->kill();
            encoder->waitForFinished();
            delete encoder;
            encoder = nullptr;
        }
        close();
    }

    void aStrayKeyAnswersNo_data()
    {
        QTest::addColumn<int>("question");
        QTest::addColumn<Qt::Key>("key");
        const QList<Question> all = questions();
        for (int i = 0; i < all.size(); ++i) {
            QTest::addRow("%s, Enter", all[i].name) << i << Qt::Key_Return;
            QTest::addRow("%s, Escape", all[i].name) << i << Qt::Key_Escape;
        }
    }
    void aStrayKeyAnswersNo()
    {
        QFETCH(int, question);
        QFETCH(Qt::Key, key);
        const Question q = questions().at(question);
        const QString before = state();

        const QList<realboxes::SeenBox> seen =
            realboxes::pressOnEachBox(key, [this, &q] { q.ask(*this); });
        // The fixture's answerer again, for the window's closing.
        hooks.reset();
        hooks = std::make_unique<startupwindow::Hooks>();

        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].title, q.title);
        QCOMPARE(seen[0].text, q.text);
        QCOMPARE(seen[0].defaultButton, QMessageBox::No);
        QCOMPARE(seen[0].escapeButton, QMessageBox::No);
        QCOMPARE(seen[0].answer, QMessageBox::No);
        QCOMPARE(state(), before);
        QCOMPARE(encoder->state(), QProcess::Running);
        QCOMPARE(outOfStep(*w), QString());
    }

    // The box helper itself: the named button is the default and the
    // escape answer whatever closes the box; without one, the box chooses
    // as before (Yes by Enter, No by Escape). The test hook is told which
    // button was named.
    void theNamedButtonAnswersEnterAndEscape_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("safe");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        // clang-format off
        QTest::newRow("No named, Enter") << QMessageBox::No << Qt::Key_Return << QMessageBox::No;
        QTest::newRow("No named, Escape") << QMessageBox::No << Qt::Key_Escape << QMessageBox::No;
        QTest::newRow("none named, Enter") << QMessageBox::NoButton << Qt::Key_Return << QMessageBox::Yes;
        QTest::newRow("none named, Escape") << QMessageBox::NoButton << Qt::Key_Escape << QMessageBox::No;
        // clang-format on
    }
    void theNamedButtonAnswersEnterAndEscape()
    {
        QFETCH(QMessageBox::StandardButton, safe);
        QFETCH(Qt::Key, key);
        QFETCH(QMessageBox::StandardButton, answer);
        QMessageBox::StandardButton given = QMessageBox::NoButton;
        const QList<realboxes::SeenBox> seen = realboxes::pressOnEachBox(key, [&] {
            given = showMessageBoxDefaulting(w.get(), QuestionBox, QStringLiteral("Q"),
                                             QStringLiteral("Sure?"),
                                             QMessageBox::Yes | QMessageBox::No, safe);
        });
        hooks.reset();
        hooks = std::make_unique<startupwindow::Hooks>();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].answer, answer);
        QCOMPARE(given, answer);

        showMessageBoxDefaulting(w.get(), QuestionBox, QStringLiteral("Q"), QStringLiteral("Sure?"),
                                 QMessageBox::Yes | QMessageBox::No, safe);
        QCOMPARE(hooks->boxes().size(), 1);
        QCOMPARE(hooks->boxes()[0].safe, safe);
        QCOMPARE(hooks->boxes()[0].buttons, QMessageBox::Yes | QMessageBox::No);
    }

    // The box helper itself, for a box that ends without a click (the
    // program is asked to end while it is open): the named safe button
    // answers, else the box's escape button.
    void aBoxEndedWithoutAClickGivesItsSafeAnswer_data()
    {
        QTest::addColumn<QMessageBox::StandardButtons>("buttons");
        QTest::addColumn<QMessageBox::StandardButton>("safe");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        // clang-format off
        QTest::newRow("Yes and No, No named") << QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No) << QMessageBox::No << QMessageBox::No;
        QTest::newRow("Yes and No, Yes named") << QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No) << QMessageBox::Yes << QMessageBox::Yes;
        QTest::newRow("Yes and No, none named") << QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No) << QMessageBox::NoButton << QMessageBox::No;
        QTest::newRow("Open and Ok, none named") << QMessageBox::StandardButtons(QMessageBox::Open | QMessageBox::Ok) << QMessageBox::NoButton << QMessageBox::Ok;
        // clang-format on
    }
    void aBoxEndedWithoutAClickGivesItsSafeAnswer()
    {
        QFETCH(QMessageBox::StandardButtons, buttons);
        QFETCH(QMessageBox::StandardButton, safe);
        QFETCH(QMessageBox::StandardButton, answer);
        setMessageBoxAnswerer({});
        bool ended = false;
        // The box is hidden, as the end of the program's event loop leaves
        // it: no button was clicked.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&ended] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                box->hide();
                ended = true;
            }
        });
        watch.start(10);
        const QMessageBox::StandardButton given =
            showMessageBoxDefaulting(w.get(), QuestionBox, QStringLiteral("Q"), QStringLiteral("Sure?"), buttons, safe);
        hooks.reset();
        hooks = std::make_unique<startupwindow::Hooks>();
        QVERIFY(ended);
        QCOMPARE(given, answer);
    }
};

QTEST_MAIN(TestQuestions)
#include "tst_questions.moc"
