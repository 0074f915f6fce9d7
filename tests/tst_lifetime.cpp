// The built program's lifetime, with its real window on a display of its
// own: a saved queue is restored, Start is pressed, and the program is then
// killed or asked by the system to end during the encode. No tool of that run
// may be left, and the queue comes back whole on the next start, whose job
// then runs to a whole output. Asked to end while a failure box is open, it
// starts no further job; closed while
// the output of its job is checked, it leaves nothing of that job either; while the question of "Auto delete source" is open,
// it turns the option on for nobody; with saves of the store refused during
// the run, it gives what they held one last try. A start that finds no store
// (another config folder, the store moved away) keeps every job's folder. A
// second copy on the same account refuses to start and changes nothing, as
// does one that finds the lock held under another computer name.
#include "programfixture.h"
#include "queuerunfixture.h"

#include "app/uifont.h"
#include "engine/jobpaths.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTabBar>
#include <QTabWidget>

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

using namespace programfixture;

namespace {

// The Start button's centre in the window (the form's fixed geometry).
const QStringList StartButton{QStringLiteral("706"), QStringLiteral("338")};

// Files under a folder with their sizes and modification times.
QStringList filesWithTimes(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        files << QStringLiteral("%1 %2 %3")
                     .arg(info.filePath())
                     .arg(info.size())
                     .arg(info.lastModified().toMSecsSinceEpoch());
    }
    files.sort();
    return files;
}

// The centre of `widget` (of its tab `tab`, when given) in the window, as
// xdotool takes it: the window laid out with the program's own font.
QStringList pointIn(Morvantix &window, QWidget *widget, int tab = -1)
{
    applyInterfaceFont();
    window.show();
    QCoreApplication::processEvents();
    const QRect area = tab >= 0 ? qobject_cast<QTabBar *>(widget)->tabRect(tab) : widget->rect();
    const QPoint centre = widget->mapTo(&window, area.center());
    return {QString::number(centre.x()), QString::number(centre.y())};
}

using testenv::fileBytes;

// Asks the window `window` (its id, as xdotool gives it) on `display` to
// close, as a window manager does when its close button is pressed: the
// WM_DELETE_WINDOW message of the window's protocols. The message is sent
// checked, and the connection is closed only once the server has answered:
// a client that hangs up before the server has read its request loses it.
// False when the message was not taken.
bool askToClose(const QString &display, const QString &window)
{
    xcb_connection_t *connection = xcb_connect(display.toLatin1().constData(), nullptr);
    const auto atom = [connection](const char *name) {
        xcb_generic_error_t *error = nullptr;
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), &error);
        const xcb_atom_t found = reply && !error ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        std::free(error);
        return found;
    };
    const auto send = [connection, &window, &atom] {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        bool isId = false;
        // Window 0 would be taken as the one under the pointer.
        message.window = window.toUInt(&isId);
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = atom("WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        if (!isId || message.window == XCB_WINDOW_NONE || message.type == XCB_ATOM_NONE
            || message.data.data32[0] == XCB_ATOM_NONE)
            return false;
        xcb_generic_error_t *error = xcb_request_check(
            connection, xcb_send_event_checked(connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                                               reinterpret_cast<const char *>(&message)));
        std::free(error);
        // A connection broken on the way gives no error either.
        return !error && !xcb_connection_has_error(connection);
    };
    const bool asked = !xcb_connection_has_error(connection) && send();
    xcb_disconnect(connection);
    return asked;
}

// A copy of the built program's application folder under `folder` (links to
// what it holds), whose lib/ffprobe.exe runs `wrapper` (a shell script body)
// and then the real ffprobe. Returns the copied program.
QString copyProgramFolder(const QString &folder, const QByteArray &wrapper)
{
    const QDir app(testenv::buildDir());
    QDir().mkpath(folder + QStringLiteral("/lib"));
    for (const QFileInfo &entry : app.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (entry.fileName() != QLatin1String("lib") && entry.fileName() != QLatin1String("morvantix"))
            QFile::link(entry.absoluteFilePath(), folder + QLatin1Char('/') + entry.fileName());
    }
    for (const QFileInfo &entry : QDir(app.filePath(QStringLiteral("lib"))).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (entry.fileName() != QLatin1String("ffprobe.exe"))
            QFile::link(entry.absoluteFilePath(), folder + QStringLiteral("/lib/") + entry.fileName());
    }
    QFile script(folder + QStringLiteral("/lib/ffprobe.exe"));
    if (!script.open(QIODevice::WriteOnly))
        return QString();
    script.write("#!/bin/sh\n" + wrapper + "\nexec \"" + QStandardPaths::findExecutable(QStringLiteral("ffprobe")).toLocal8Bit() + "\" \"$@\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString program = folder + QStringLiteral("/morvantix");
    return QFile::copy(app.filePath(QStringLiteral("morvantix")), program) ? program : QString();
}

} // namespace

class TestLifetime : public QObject
{
    Q_OBJECT

    queuerunfixture::Fixture f;
    std::unique_ptr<OwnDisplay> display;
    QString home;
    QString jobId;
    QString source;
    QString output;

    QString storeFile() const { return home + QStringLiteral("/.config/Pellwyn/Morvantix.conf"); }
    QString lockFile() const { return home + QStringLiteral("/AppData/Local/Morvantix/Morvantix.lock"); }

    void writeLockFile(const QByteArray &content)
    {
        QVERIFY(QDir().mkpath(QFileInfo(lockFile()).path()));
        QFile file(lockFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(content), qint64(content.size()));
    }

    // A lock as Qt writes it, naming a live process (this test) under
    // another computer name.
    static QByteArray otherComputersLock()
    {
        return QByteArray::number(QCoreApplication::applicationPid())
               + "\nmorvantix\nANOTHER-PC-" + QSysInfo::machineHostName().toUtf8()
               + "\n0123456789abcdef0123456789abcdef\nfedcba98-7654-3210-fedc-ba9876543210\n";
    }

    // A saved queue of one job on a 30 s source, made by a window of this
    // test program that is gone before the program starts.
    void saveQueue()
    {
        source = queuerunfixture::makeSource(f.media + QStringLiteral("/long.mkv"), true, 30);
        QVERIFY(!source.isEmpty());
        output = f.media + QStringLiteral("/out.mkv");
        queuerunfixture::JobShape shape;
        shape.duration = QTime(0, 0, 30);
        jobId = queuerunfixture::addJob(*f.window, source, f.media + QStringLiteral("/out"), shape);
        f.window.reset();
    }

    // The program up with its window shown; the window's id.
    QString waitForWindow(const QProcess &program)
    {
        QString window;
        QElapsedTimer timer;
        timer.start();
        while (window.isEmpty() && program.state() == QProcess::Running && timer.elapsed() < 60000) {
            QTest::qWait(100);
            window = windowOf(*display, program.processId());
        }
        return window;
    }

    // A visible window of the program titled `title` (a message box), or an
    // empty text.
    QString windowTitled(const QProcess &program, const QString &title)
    {
        return searchWindow(*display, {QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                                       QStringLiteral("--pid"), QString::number(program.processId()),
                                       QStringLiteral("--name"),
                                       QLatin1Char('^') + title + QLatin1Char('$')});
    }

    // Two re-encoding jobs of a short source, saved by a window of this
    // test program that is gone before the program starts; their ids.
    QStringList saveTwoJobs()
    {
        source = queuerunfixture::makeSource(f.media + QStringLiteral("/short.mkv"), true, 1);
        if (source.isEmpty())
            return {};
        const QStringList ids{
            queuerunfixture::addJob(*f.window, source, f.media + QStringLiteral("/first")),
            queuerunfixture::addJob(*f.window, source, f.media + QStringLiteral("/second"))};
        f.window.reset();
        return ids;
    }

    // Starts the program, waits for its window and asks it to end as the
    // system does; its exit code (-1 when it did not come up or end).
    int startAndEnd(const QStringList &environment = {})
    {
        QProcess program;
        startProgram(program, home, display.get(), environment);
        if (waitForWindow(program).isEmpty())
            return -1;
        ::kill(pid_t(program.processId()), SIGTERM);
        if (!program.waitForFinished(20000))
            return -1;
        return program.exitCode();
    }

    // The point of the Preferences tab in the window; that tab and its page
    // of the program's own settings are then the current ones of the test's
    // window, so that the points of their controls can be taken.
    QStringList preferencesPage()
    {
        const QStringList tab = pointIn(*f.window, f.window->ui->Tabs->tabBar(),
                                        f.window->ui->Tabs->indexOf(f.window->ui->PrefTab));
        f.window->ui->Tabs->setCurrentWidget(f.window->ui->PrefTab);
        f.window->ui->SettingsTabs->setCurrentWidget(f.window->ui->MVTXTab);
        return tab;
    }

    // Clicks the points of the program's window, in order; false when a
    // click could not be made.
    bool clickAt(const QString &window, const QList<QStringList> &points)
    {
        for (const QStringList &point : points) {
            if (!xdotool(*display, QStringList{QStringLiteral("mousemove"), QStringLiteral("--window"), window}
                                       + point + QStringList{QStringLiteral("click"), QStringLiteral("1")}))
                return false;
        }
        return true;
    }

    bool pressStart(const QString &window) { return clickAt(window, {StartButton}); }

    // Answers the box `box` with its default button, from the keyboard.
    bool pressReturnIn(const QString &box)
    {
        return xdotool(*display, {QStringLiteral("windowfocus"), box})
               && xdotool(*display, {QStringLiteral("key"), QStringLiteral("Return")});
    }

    // The encode of the job runs: ffmpeg fed by the frame server, which runs
    // its own ffmpeg.
    static bool encodeRuns(const QString &home)
    {
        const QStringList running = names(processesOfHome(home));
        return running.filter(QStringLiteral("vspipe")).size() == 1
               && running.filter(QStringLiteral("ffmpeg")).size() == 2;
    }

    void checkQueueAsSaved(const QString &state)
    {
        QCOMPARE(storedQueueKey(home, "jobid").toList(), QVariantList{jobId});
        QCOMPARE(storedQueueKey(home, "state").toList(), QVariantList{state});
        QVERIFY(QFile::exists(jobFilePath(JobFile::Script, jobId)));
        QVERIFY(QFile::exists(source));
    }

private slots:
    void initTestCase()
    {
        display = std::make_unique<OwnDisplay>();
        QVERIFY2(!display->name().isEmpty(), "Xvfb did not start");
    }
    void init()
    {
        f.setUp();
        home = f.home->path();
    }
    void cleanup()
    {
        killProcessesOfHome(home);
        f.tearDown();
    }
    void cleanupTestCase() { display.reset(); }

    void toolsEndWithTheProgram_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("handled"); // the program ends by itself
        QTest::newRow("killed (SIGKILL)") << int(SIGKILL) << false;
        QTest::newRow("terminated (SIGTERM, as at log-out)") << int(SIGTERM) << true;
        QTest::newRow("interrupted (SIGINT)") << int(SIGINT) << true;
        QTest::newRow("hung up (SIGHUP)") << int(SIGHUP) << true;
    }
    void toolsEndWithTheProgram()
    {
        QFETCH(int, signal);
        QFETCH(bool, handled);
        saveQueue();
        QProcess program;
        startProgram(program, home, display.get(), {QStringLiteral("MORVANTIX_VSPIPE_REALTIME=1")});
        const QString window = waitForWindow(program);
        QVERIFY2(!window.isEmpty(), program.readAllStandardError().constData());
        QVERIFY(pressStart(window));
        QTRY_VERIFY_WITH_TIMEOUT(encodeRuns(home), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(jobFilePath(JobFile::TempVideo, jobId)), 20000);

        ::kill(pid_t(program.processId()), signal);
        QVERIFY(program.waitForFinished(20000));
        if (handled) {
            QCOMPARE(program.exitStatus(), QProcess::NormalExit);
            QCOMPARE(program.exitCode(), 0);
            // What the run had written so far is gone with it.
            QVERIFY(!QFile::exists(jobFilePath(JobFile::TempVideo, jobId)));
            QVERIFY(!QFile::exists(output));
        }
        QTRY_VERIFY2_WITH_TIMEOUT(processesOfHome(home).isEmpty(),
                                  qPrintable(names(processesOfHome(home)).join(' ')), 10000);
        checkQueueAsSaved(JobWaiting);

        // The next start takes over the lock of a killed copy, restores the
        // job, and runs it to a whole output.
        QProcess next;
        startProgram(next, home, display.get());
        const QString nextWindow = waitForWindow(next);
        QVERIFY2(!nextWindow.isEmpty(), next.readAllStandardError().constData());
        checkQueueAsSaved(JobWaiting);
        QVERIFY(pressStart(nextWindow));
        QTRY_VERIFY_WITH_TIMEOUT(storedQueueKey(home, "state").toList() == QVariantList{JobFinished},
                                 90000);
        QVERIFY(qAbs(queuerunfixture::probe(output).duration - 30.0) < 0.2);
        ::kill(pid_t(next.processId()), SIGTERM);
        QVERIFY(next.waitForFinished(20000));
        QCOMPARE(next.exitCode(), 0);
    }

    // The window is closed while the output of its job is checked (the
    // check's ffprobe is slow): the job ends as it does at the end the system
    // asks for. What it wrote besides the output (its temporary video) goes,
    // its process log says it was left unfinished, no tool is left running,
    // and the job comes back waiting.
    void closingDuringTheOutputCheckLeavesNothingBehind()
    {
        source = queuerunfixture::makeSource(f.media + QStringLiteral("/short.mkv"), true, 1);
        QVERIFY(!source.isEmpty());
        jobId = queuerunfixture::addJob(*f.window, source, f.media + QStringLiteral("/checked-out"));
        f.window.reset();
        const QString program = copyProgramFolder(home + QStringLiteral("/app"),
                                                  "case \"$*\" in *checked-out*) exec sleep 30 ;; esac");
        QVERIFY(!program.isEmpty());
        QProcess running;
        startProgram(running, home, display.get(), {}, program);
        const QString window = waitForWindow(running);
        QVERIFY2(!window.isEmpty(), running.readAllStandardError().constData());
        QVERIFY(pressStart(window));
        QTRY_VERIFY_WITH_TIMEOUT(names(processesOfHome(home)).contains(QStringLiteral("sleep")), 60000);
        QVERIFY(QFile::exists(jobFilePath(JobFile::TempVideo, jobId)));

        QVERIFY(askToClose(display->name(), window));
        QVERIFY(running.waitForFinished(20000));
        QCOMPARE(running.exitStatus(), QProcess::NormalExit);
        QCOMPARE(running.exitCode(), 0);
        QVERIFY(!QFile::exists(jobFilePath(JobFile::TempVideo, jobId)));
        QVERIFY(!QFile::exists(jobFilePath(JobFile::SourceIndex, jobId)));
        const QByteArray log = fileBytes(jobFilePath(JobFile::ProcessLog, jobId));
        QVERIFY2(log.contains("Job " + jobId.toUtf8() + " was left unfinished"), log.constData());
        QTRY_VERIFY2_WITH_TIMEOUT(processesOfHome(home).isEmpty(),
                                  qPrintable(names(processesOfHome(home)).join(' ')), 10000);
        checkQueueAsSaved(JobWaiting);
    }

    // A start that finds no saved queue, because it reads another store
    // (another config folder: a profile, a sandbox, a folder not mounted
    // yet) or the store was moved away for a moment, cannot tell which job
    // folders a store still names: it removes none. The usual start then
    // restores every job.
    void aStartWithoutTheStoreKeepsEveryJob_data()
    {
        QTest::addColumn<bool>("otherConfig");
        QTest::newRow("another config folder") << true;
        QTest::newRow("the store moved away") << false;
    }
    void aStartWithoutTheStoreKeepsEveryJob()
    {
        QFETCH(bool, otherConfig);
        const QStringList ids = saveTwoJobs();
        QCOMPARE(ids.size(), 2);
        const QString away = home + QStringLiteral("/Morvantix.conf.away");
        if (otherConfig) {
            QCOMPARE(startAndEnd({QStringLiteral("XDG_CONFIG_HOME=") + home + QStringLiteral("/other")}), 0);
        } else {
            QVERIFY(QFile::rename(storeFile(), away));
            QCOMPARE(startAndEnd(), 0);
            QVERIFY(QFile::remove(storeFile()));
            QVERIFY(QFile::rename(away, storeFile()));
        }
        for (const QString &id : ids)
            QVERIFY2(QFile::exists(jobFilePath(JobFile::Script, id)), qPrintable(id));

        QCOMPARE(startAndEnd(), 0);
        QCOMPARE(storedQueueKey(home, "jobid").toList(), (QVariantList{ids.at(0), ids.at(1)}));
        QCOMPARE(storedQueueKey(home, "state").toList(), (QVariantList{JobWaiting, JobWaiting}));
    }

    // The system asks the program to end while the box of a failed job is
    // open: the box's end must not lead on to the next job, whose earlier
    // output stays and whose process log gets no line. The program ends as
    // asked.
    void anEndRequestDuringAFailureBoxStartsNoJob()
    {
        const QStringList ids = saveTwoJobs();
        QCOMPARE(ids.size(), 2);
        const QString second = f.media + QStringLiteral("/second.mkv");
        {
            QFile earlier(second);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("an earlier output");
        }
        QProcess program;
        // The frame server fails after its stream: every job fails.
        startProgram(program, home, display.get(), {QStringLiteral("MORVANTIX_VSPIPE_FAIL=3")});
        const QString window = waitForWindow(program);
        QVERIFY2(!window.isEmpty(), program.readAllStandardError().constData());
        QVERIFY(pressStart(window));
        QTRY_VERIFY_WITH_TIMEOUT(!windowTitled(program, QStringLiteral("Morvantix error")).isEmpty(),
                                 60000);

        ::kill(pid_t(program.processId()), SIGTERM);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(fileBytes(second), QByteArray("an earlier output"));
        QVERIFY2(!QFile::exists(jobFilePath(JobFile::ProcessLog, ids.at(1))),
                 fileBytes(jobFilePath(JobFile::ProcessLog, ids.at(1))).constData());
        QCOMPARE(storedQueueKey(home, "state").toList(), (QVariantList{JobFailed, JobWaiting}));
        QTRY_VERIFY_WITH_TIMEOUT(processesOfHome(home).isEmpty(), 10000);
    }

    // The system asks the program to end while the warning of "Auto delete
    // source" is open (its safe answer is No): the box ends without an
    // answer, which turns nothing on. The program ends as asked, and the
    // store keeps the option off.
    void anEndRequestDuringTheDeleteSourceQuestionKeepsItOff_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("terminated (SIGTERM, as at log-out)") << int(SIGTERM);
        QTest::newRow("interrupted (SIGINT)") << int(SIGINT);
        QTest::newRow("hung up (SIGHUP)") << int(SIGHUP);
    }
    void anEndRequestDuringTheDeleteSourceQuestionKeepsItOff()
    {
        QFETCH(int, signal);
        const QStringList tab = preferencesPage();
        const QStringList box = pointIn(*f.window, f.window->ui->AutoDelSourceCB);
        f.window.reset();
        QProcess program;
        startProgram(program, home, display.get());
        const QString window = waitForWindow(program);
        QVERIFY2(!window.isEmpty(), program.readAllStandardError().constData());
        QVERIFY(clickAt(window, {tab, box}));
        QTRY_VERIFY_WITH_TIMEOUT(!windowTitled(program, QStringLiteral("Warning")).isEmpty(), 20000);

        ::kill(pid_t(program.processId()), signal);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(storedQueueKey(home, "delsource").toString(), QStringLiteral("false"));
    }

    // Asked by the system to end, the program cannot ask anything: what the
    // saves refused during the run held gets one last try. Here "fps" is
    // switched off while the store is read-only; the store is made writable
    // again (or not) while the box of an "Add job" without an input, pressed
    // after it, is open (its end saves nothing), and the program is then
    // asked to end: the store holds the change, or stays byte for byte as it
    // was, and the program ends as asked.
    void anEndRequestMakesALastSaveOfWhatWaits_data()
    {
        QTest::addColumn<bool>("mended");
        QTest::newRow("the store writable again") << true;
        QTest::newRow("the store still read-only") << false;
    }
    void anEndRequestMakesALastSaveOfWhatWaits()
    {
        QFETCH(bool, mended);
        const QStringList tab = preferencesPage();
        const QStringList fps = pointIn(*f.window, f.window->ui->FPSCB);
        const QStringList addJob = pointIn(*f.window, f.window->ui->AddJobBttn);
        f.window.reset();
        QProcess program;
        startProgram(program, home, display.get());
        const QString window = waitForWindow(program);
        QVERIFY2(!window.isEmpty(), program.readAllStandardError().constData());
        QCOMPARE(storedQueueKey(home, "fps"), QVariant());
        const QFileDevice::Permissions writable = QFile::permissions(storeFile());
        QVERIFY(QFile::setPermissions(storeFile(), QFileDevice::ReadOwner));
        const QByteArray before = fileBytes(storeFile());
        // The box comes once the click on "fps" was taken.
        QVERIFY(clickAt(window, {tab, fps, addJob}));
        QTRY_VERIFY_WITH_TIMEOUT(!windowTitled(program, QStringLiteral("Morvantix Error")).isEmpty(), 20000);
        if (mended)
            QVERIFY(QFile::setPermissions(storeFile(), writable));

        ::kill(pid_t(program.processId()), SIGTERM);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        if (mended) {
            QCOMPARE(storedQueueKey(home, "fps").toString(), QStringLiteral("false"));
        } else {
            QCOMPARE(fileBytes(storeFile()), before);
            QVERIFY(QFile::setPermissions(storeFile(), writable));
        }
    }

    // A lock that names no copy running on this computer (an empty file
    // after a power cut, damaged content, a lock from another computer of a
    // copied profile) is taken over: the program starts and holds the lock.
    void leftOverLockIsTakenOver_data()
    {
        QTest::addColumn<QByteArray>("content");
        QByteArray noise(64, '\0');
        for (char &c : noise)
            c = char(QRandomGenerator::global()->bounded(256));
        QTest::newRow("empty (a power cut)") << QByteArray();
        QTest::newRow("64 random bytes") << noise;
        QTest::newRow("written under another computer name") << otherComputersLock();
    }
    void leftOverLockIsTakenOver()
    {
        QFETCH(QByteArray, content);
        writeLockFile(content);
        QProcess program;
        startProgram(program, home, display.get());
        QVERIFY(!waitForWindow(program).isEmpty());
        QLockFile lock(lockFile());
        qint64 holder = 0;
        QString host, application;
        QTRY_VERIFY_WITH_TIMEOUT(lock.getLockInfo(&holder, &host, &application)
                                     && holder == program.processId(),
                                 10000);
        QCOMPARE(host, QSysInfo::machineHostName());
        QCOMPARE(program.state(), QProcess::Running);
        QVERIFY(!program.readAllStandardError().contains("already running"));
        ::kill(pid_t(program.processId()), SIGTERM);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitCode(), 0);
    }

    // A lock file that a live holder holds is a running copy's, whatever it
    // says and wherever it was written: it is never removed, and the start
    // is refused as "already running", saying that Morvantix may run on
    // another computer with this home, and never advising to delete it.
    // The holder: this test, the lock naming another computer (a home that
    // two computers share) or of damaged content; or a running copy of the
    // program, the second one started under another host name (a host name
    // changed while the first runs).
    void heldLockIsNotTakenOver_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("named"); // the computer the box names; empty: none
        QTest::newRow("a lock of another computer") << "test, another computer" << QStringLiteral("ANOTHER-PC-") + QSysInfo::machineHostName();
        QTest::newRow("a lock of damaged content") << "test, damaged" << QString();
        QTest::newRow("a running copy, this one under another host name") << "program" << QSysInfo::machineHostName();
    }
    void heldLockIsNotTakenOver()
    {
        QFETCH(QString, holder);
        QFETCH(QString, named);
        QVERIFY(QDir().mkpath(QFileInfo(lockFile()).path()));
        QLockFile held(lockFile());
        QProcess first;
        QString executable = testenv::buildDir() + QStringLiteral("/morvantix");
        if (holder == QLatin1String("program")) {
            // The second copy's host name is its own, in a namespace of its own.
            const QString renamed = home + QStringLiteral("/renamed-host");
            QFile script(renamed);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\nexec unshare --uts -- sh -c 'hostname \"$0\" && exec \"$@\"' OTHER-NAME \""
                         + QFile::encodeName(executable) + "\"\n");
            script.close();
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            QProcess probe;
            probe.start(QStringLiteral("unshare"),
                        {QStringLiteral("--uts"), QStringLiteral("--"), QStringLiteral("hostname"), QStringLiteral("OTHER-NAME")});
            if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
                QSKIP("no namespace of its own for a host name here");
            startProgram(first, home, display.get());
            QVERIFY2(!waitForWindow(first).isEmpty(), first.readAllStandardError().constData());
            executable = renamed;
        } else {
            QVERIFY(held.tryLock(0));
            QByteArray noise(64, '\0');
            for (char &c : noise)
                c = char(QRandomGenerator::global()->bounded(256));
            writeLockFile(holder.endsWith(QLatin1String("damaged")) ? noise : otherComputersLock());
        }
        const QByteArray lock = fileBytes(lockFile());
        QProcess program;
        startProgram(program, home, display.get(), {}, executable);
        const QString box = waitForWindow(program);
        QVERIFY(!box.isEmpty());
        QByteArray said;
        QTRY_VERIFY2_WITH_TIMEOUT((said += program.readAllStandardError()).contains("Morvantix may be running on another computer with this home"),
                                  said.constData(), 10000);
        for (const QByteArray &text : {QByteArray("Morvantix is already running for this user account"),
                                       "\"" + lockFile().toUtf8() + "\" is held by a running copy"})
            QVERIFY2(said.contains(text), said.constData());
        QCOMPARE(said.contains("under the computer name \"" + named.toUtf8() + "\""), !named.isEmpty());
        QVERIFY2(!said.contains("delete") && !said.contains("no longer runs"), said.constData());
        QVERIFY(pressReturnIn(box));
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitCode(), 1);
        QCOMPARE(fileBytes(lockFile()), lock);
        if (holder != QLatin1String("program"))
            return;
        QCOMPARE(first.state(), QProcess::Running);
        ::kill(pid_t(first.processId()), SIGTERM);
        QVERIFY(first.waitForFinished(20000));
        QCOMPARE(first.exitCode(), 0);
    }

    void secondCopyRefusesAndChangesNothing()
    {
        saveQueue();
        QProcess first;
        startProgram(first, home, display.get());
        QVERIFY2(!waitForWindow(first).isEmpty(), first.readAllStandardError().constData());
        const QByteArray store = fileBytes(storeFile());
        const QStringList files = filesWithTimes(home);
        QVERIFY(!store.isEmpty());

        QProcess second;
        startProgram(second, home, display.get());
        const QString box = waitForWindow(second);
        QVERIFY(!box.isEmpty());
        // The box says so, and standard error too.
        QByteArray said;
        QTRY_VERIFY2_WITH_TIMEOUT((said += second.readAllStandardError()).contains("already running"),
                                  said.constData(), 10000);
        QVERIFY(pressReturnIn(box));
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 1);

        QCOMPARE(fileBytes(storeFile()), store);
        QCOMPARE(filesWithTimes(home), files);
        QCOMPARE(first.state(), QProcess::Running);
        ::kill(pid_t(first.processId()), SIGTERM);
        QVERIFY(first.waitForFinished(20000));
        QCOMPARE(first.exitCode(), 0);
    }
};

QTEST_MAIN(TestLifetime)
#include "tst_lifetime.moc"
