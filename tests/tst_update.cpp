// The update check: the update file's reading, the request's address, and
// the whole round trip against a small HTTP server on this machine.
#include "startupwindow.h"
#include "testenv.h"
#include "updateserver.h"

#include "app/settingsstore.h"
#include "app/update.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>

namespace {
// The version goes in for %1 without its "v": "9.9.9" makes the line end in "(latest version:
// v9.9.9)."
const QString kNoOffer = QStringLiteral(
    "Checked for updates, either no new updates were found or the user had selected to skip the "
    "latest update (latest version: v%1).");
} // namespace

// There is no shared set-up. A test that needs a window makes its own home, hooks and server
// before it, and since locals are destroyed in reverse order, the window goes first while they
// still exist.
class TestUpdate : public QObject
{
    Q_OBJECT
private slots:
    void readingTheFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("skipped");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("latest");
        QTest::addColumn<QStringList>("notes");
        // clang-format off
        QTest::newRow("this build") << QByteArray("Version=1.2.3\nnotes\n") << "1.2.3" << false << "1.2.3" << QStringList();
        // Lines on both sides of the version line become notes, without their carriage returns,
        // and the version line itself is left out of them.
        QTest::newRow("newer, crlf") << QByteArray("Morvantix\r\nVersion=1.3.0\r\n- faster\r\n- fixes\r\n") << "1.2.3" << true << "1.3.0" << QStringList({"Morvantix", "- faster", "- fixes"});
        // The latest version is filled in although nothing is offered, because the log line about
        // it names that version.
        QTest::newRow("skipped version") << QByteArray("Version=1.3.0\nx\n") << "1.3.0" << false << "1.3.0" << QStringList();
        QTest::newRow("contains this version") << QByteArray("Version=1.2.30\n") << "1.2.3" << false << "1.2.30" << QStringList();
        QTest::newRow("notes after a refused line are not read") << QByteArray("a\nVersion=1.2.3\nb\n") << "1.2.3" << false << "1.2.3" << QStringList({"a"});
        QTest::newRow("no version line") << QByteArray("just text\n") << "1.2.3" << false << "" << QStringList({"just text"});
        QTest::newRow("empty") << QByteArray() << "1.2.3" << false << "" << QStringList();
        QTest::newRow("marker removed everywhere") << QByteArray("Version=2.0Version=\n") << "1.2.3" << true << "2.0" << QStringList();
        // clang-format on
    }
    void readingTheFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, skipped);
        QFETCH(bool, offered);
        QFETCH(QString, latest);
        QFETCH(QStringList, notes);
        // The reading needs neither window nor network: the bytes and the skipped version go in,
        // and the decision, the version and the notes come out.
        const UpdateOffer offer = readUpdateFile(file, skipped);
        QCOMPARE(offer.offered, offered);
        QCOMPARE(offer.latestVersion, latest);
        QCOMPARE(offer.notes, notes);
    }

    void address_data()
    {
        QTest::addColumn<QByteArray>("env");
        QTest::addColumn<bool>("taken");
        QTest::newRow("unset") << QByteArray() << false;
        QTest::newRow("https elsewhere") << QByteArray("https://mirror.example/u.txt") << true;
        QTest::newRow("http on loopback") << QByteArray("http://127.0.0.1:8080/u.txt") << true;
        QTest::newRow("http on localhost") << QByteArray("http://localhost/u.txt") << true;
        // The same address is taken with https two rows up, and plain http is taken on this
        // machine, so it is the pair of plain http and a foreign host that is refused.
        QTest::newRow("plain http elsewhere") << QByteArray("http://mirror.example/u.txt") << false;
        QTest::newRow("file") << QByteArray("file:///etc/passwd") << false;
        QTest::newRow("garbage") << QByteArray("::::") << false;
    }
    void address()
    {
        QFETCH(QByteArray, env);
        QFETCH(bool, taken);
        // The row called "unset" passes an empty value here, which has to count as no address at
        // all.
        qputenv("MORVANTIX_UPDATE_URL", env);
        // The variable is read at the time of the call, so each row sees the value it has just
        // set.
        const QUrl url = updateFileUrl();
        if (taken)
            QCOMPARE(url, QUrl(QString::fromUtf8(env)));
        else
            QVERIFY(url.scheme() == QLatin1String("https") && url.path().endsWith("/update.txt"));
        // The environment belongs to the whole process, so the last row's value would otherwise
        // carry over into the next test.
        qunsetenv("MORVANTIX_UPDATE_URL");
    }

    void offerAndSkip()
    {
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        UpdateServer server("Version=9.9.9\nLine one\nLine two\n");
        // Has to follow the hooks, which point the address at a closed port, and come before the
        // window, which starts its check by itself.
        qputenv("MORVANTIX_UPDATE_URL", server.url());
        auto w = startupwindow::makeWindow();
        // The answer arrives through the event loop, so the test keeps that running until the
        // dialog is there.
        QTRY_VERIFY(w->updateDialog);
        QCOMPARE(server.requests.size(), 1);
        QVERIFY(server.requests[0].contains("User-Agent: Morvantix Updater\r\n"));
        QVERIFY(server.requests[0].startsWith("GET /update.txt "));
        Update *dialog = w->updateDialog;
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Morvantix - Updates"));
        // The version line is not shown, and each note ends with a line break, the last one too.
        QCOMPARE(dialog->dialogUi()->textBrowser->toPlainText(),
                 QStringLiteral("Line one\nLine two\n"));
        QCOMPARE(w->latestVersion, QStringLiteral("9.9.9"));

        QPointer<Update> alive(dialog);
        dialog->skipButton()->click();
        // The skipped version is in the settings as soon as the click returns, with no waiting.
        // The dialog itself goes later, which is why its end is awaited.
        QCOMPARE(readSetting(QStringLiteral("update")).toString(), QStringLiteral("9.9.9"));
        QTRY_VERIFY(!alive);

        // The next start offers nothing and says which version it saw.
        w.reset();
        // The new window finds 9.9.9 stored as skipped, the same version that the server still
        // gives, so the offer is turned down.
        w = startupwindow::makeWindow();
        QTRY_VERIFY(startupwindow::logLines(*w).contains(kNoOffer.arg("9.9.9")));
        QVERIFY(!w->updateDialog);
        // Skipping silences the offer and not the check: the second start has sent a request of
        // its own.
        QCOMPARE(server.requests.size(), 2);
    }

    void remindLaterAndGoToUpdate()
    {
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        UpdateServer server("Version=2.0.0\n");
        qputenv("MORVANTIX_UPDATE_URL", server.url());
        auto w = startupwindow::makeWindow();
        QTRY_VERIFY(w->updateDialog);
        w->updateDialog->remindButton()->click();
        // Putting the offer off stores nothing, and that is what lets the next start make it
        // again.
        QVERIFY(!readSetting(QStringLiteral("update")).isValid());
        QVERIFY(hooks.urls.isEmpty());

        w.reset();
        w = startupwindow::makeWindow();
        QTRY_VERIFY(w->updateDialog); // offered again
        w->updateDialog->updateButton()->click();
        QCOMPARE(hooks.urls.size(), 1);
        // The hooks collect the address that would be opened. Its scheme is compared and the rest
        // is left open.
        QCOMPARE(hooks.urls[0].scheme(), QStringLiteral("https"));
        // Following the offer does not count as skipping it, so the version could be offered
        // again.
        QVERIFY(!readSetting(QStringLiteral("update")).isValid());
    }

    void thisBuildIsNotOffered()
    {
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        UpdateServer server("Version=1.2.3\n");
        qputenv("MORVANTIX_UPDATE_URL", server.url());
        auto w = startupwindow::makeWindow();
        // The log line is awaited first. Without it the missing dialog would prove nothing, as the
        // answer might still be on its way.
        QTRY_VERIFY(startupwindow::logLines(*w).contains(kNoOffer.arg("1.2.3")));
        QVERIFY(!w->updateDialog);
    }

    void networkErrorIsOneRedLine()
    {
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks; // points at a closed port
        auto w = startupwindow::makeWindow();
        // The text is compared up to the colon; what follows is the system's own wording of the
        // error.
        QTRY_VERIFY(startupwindow::logLines(*w).join('\n').contains(
            "Error: Unable to check for updates due to a network error: "));
        QVERIFY(hooks.boxes().isEmpty());
        QVERIFY(!w->updateDialog);
    }

    // An answer longer than an update file can be is refused with the error
    // line, and its transfer ends soon after the first 512 KB, whether the
    // answer announces its length or not: the server, which hands the body
    // over a piece at a time, has sent a small part of it when the
    // connection is closed. A notice of a few hundred KB is read whole.
    void longAnswerIsRefused_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("announced");
        QTest::addColumn<bool>("offered");
        // 300 KB is 307,200 bytes and stays under the limit of 512 KB, which is 524,288. The 24 MB
        // of the later rows are far over it, so no row depends on the exact edge.
        QTest::newRow("a notice of 300 KB") << 300 * 1024 << true << true;
        QTest::newRow("a notice of 300 KB, length not announced") << 300 * 1024 << false << true;
        QTest::newRow("an answer of 24 MB") << 24 * 1024 * 1024 << true << false;
        QTest::newRow("an answer of 24 MB, length not announced") << 24 * 1024 * 1024 << false << false;
    }
    void longAnswerIsRefused()
    {
        QFETCH(int, size);
        QFETCH(bool, announced);
        QFETCH(bool, offered);
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        QByteArray body = "Version=9.9.9\n";
        const QByteArray note(99, 'x');
        // Each pass adds a line of 100 bytes and stops before the size is exceeded. For 307,200
        // the body is 14 bytes of version line and 3,071 notes, 307,114 bytes in all.
        while (body.size() + note.size() < size)
            body += note + '\n';
        UpdateServer server(body, announced ? UpdateServer::Answer::Paced
                                            : UpdateServer::Answer::PacedWithoutLength);
        qputenv("MORVANTIX_UPDATE_URL", server.url());
        auto w = startupwindow::makeWindow();
        const QString refused = QStringLiteral(
            "Error: Unable to check for updates due to a network error: the answer is longer than "
            "an update file can be (over 512 KB)");
        // Waits for either outcome, so a wrong one fails at the comparison below and not by
        // running out of time.
        QTRY_VERIFY_WITH_TIMEOUT(w->updateDialog || startupwindow::logLines(*w).contains(refused),
                                 20000);
        QCOMPARE(bool(w->updateDialog), offered);
        if (offered) {
            // Everything but the 14 bytes of the version line has to be shown, which is 307,100
            // characters for the 300 KB rows. A notice cut short on the way would fail here.
            QCOMPARE(w->updateDialog->dialogUi()->textBrowser->toPlainText().size(),
                     body.size() - QByteArray("Version=9.9.9\n").size());
            QTRY_COMPARE(server.sent, qint64(body.size()));
            QVERIFY(!server.closedEarly);
            return;
        }
        // The version line was among the first bytes, yet no version is recorded: a refused answer
        // is dropped whole and not read up to the limit.
        QCOMPARE(w->latestVersion, QString());
        // What the connection's buffers held beyond the 512 KB read comes on
        // top; the whole answer is six times the figure allowed.
        QTRY_VERIFY_WITH_TIMEOUT(server.closedEarly, 20000);
        QVERIFY2(server.sent < 4 * 1024 * 1024, qPrintable(QString::number(server.sent)));
    }

    // Opted out, the window sends nothing. A second window, opted in, made
    // right after the first, sends its request at the moment the first one's
    // would have gone: once its answer is shown, the server has seen that one
    // request only.
    void optedOutSendsNothing()
    {
        testenv::IsolatedHome home;
        startupwindow::Hooks hooks;
        // Stored before the window is made, because the choice is looked up while it starts.
        writeSetting(QStringLiteral("updateopt"), false);
        UpdateServer server("Version=9.9.9\n");
        qputenv("MORVANTIX_UPDATE_URL", server.url());
        auto w = startupwindow::makeWindow();
        QVERIFY(!w->ui->UpdateOptCB->isChecked());
        // Checked without waiting: the line is in the log by the time the window has been made.
        QVERIFY(startupwindow::logLines(*w).contains(QStringLiteral(
            "The user had selected to opt-out of automatically checking for updates in "
            "preferences. Skipping update search...")));
        writeSetting(QStringLiteral("updateopt"), true);
        auto optedIn = startupwindow::makeWindow();
        QVERIFY(optedIn->ui->UpdateOptCB->isChecked());
        QTRY_VERIFY(optedIn->updateDialog);
        QCOMPARE(server.requests.size(), 1);
        QVERIFY(!w->updateDialog);
    }

    void dialogLayout()
    {
        // The dialog can stand alone, without a window, a server or an update to show.
        Update d;
        QCOMPARE(d.objectName(), QStringLiteral("Updater"));
        // Equal smallest and largest sizes mean that the dialog cannot be resized.
        QCOMPARE(d.minimumSize(), QSize(551, 294));
        QCOMPARE(d.maximumSize(), QSize(551, 294));
        QCOMPARE(d.updateButton()->text(), QStringLiteral("Update Now"));
        QCOMPARE(d.remindButton()->text(), QStringLiteral("Remind Me Later"));
        QCOMPARE(d.skipButton()->text(), QStringLiteral("Skip This Update"));
        QCOMPARE(d.updateButton()->font().weight(), QFont::Bold);
        QCOMPARE(d.dialogUi()->textBrowser->geometry(), QRect(8, 63, 536, 192));
        // The details come from a downloaded file, so they are shown as plain text: the tags
        // appear as typed, and a line break is added at the end.
        d.setUpdateDetails(QStringLiteral("<b>not html</b>"));
        QCOMPARE(d.dialogUi()->textBrowser->toPlainText(), QStringLiteral("<b>not html</b>\n"));
    }
};

QTEST_MAIN(TestUpdate)
#include "tst_update.moc"
