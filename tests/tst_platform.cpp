/*
 * Exercises the platform functions on the running system: files, links, modes and mounts are set
 * up in temporary folders, the function is called, and the outcome is read back through Qt or
 * POSIX calls. Functions ending in _data supply the rows for the test of the same name. One
 * temporary home serves the whole run, so tests that create files in it work in folders of their
 * own. Detached commands and the taskbar are checked through what was recorded about them.
 */
#include "testenv.h"

#include "platform/adapters.h"
#include "platform/filesystem.h"
#include "platform/system.h"
#include "platform/taskbar.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
using testenv::fileBytes;

using testenv::writeBytes;
} // namespace

class TestPlatform : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this first, and a failure here stops the other tests from running without a
    // usable home.
    void initTestCase() { QVERIFY(home.isValid()); }

    void adaptersOfThisMachine()
    {
        // Mesa's lavapipe is installed with the program's dependencies, so at
        // least its CPU device is listed.
        const QStringList names = platform::graphicsAdapters();
        QVERIFY2(!names.isEmpty(), "no Vulkan physical device found");
        for (const QString &n : names)
            QVERIFY(!n.trimmed().isEmpty());
    }

    // An injected list replaces the detected one even when it is empty; only nullopt goes back to
    // detection. The last injection also has to be nullopt, or later tests in this process would
    // still see the injected list.
    void injectedAdapters()
    {
        platform::injectGraphicsAdapters(QStringList{"GPU A", "Microsoft Basic Render Driver"});
        QCOMPARE(platform::graphicsAdapters(), QStringList({"GPU A", "Microsoft Basic Render Driver"}));
        platform::injectGraphicsAdapters(QStringList{});
        QVERIFY(platform::graphicsAdapters().isEmpty());
        platform::injectGraphicsAdapters(std::nullopt);
        // Holds only where a real Vulkan device is listed, just as adaptersOfThisMachine needs
        // one.
        QVERIFY(!platform::graphicsAdapters().isEmpty());
    }

    void shellRunsFixedWords()
    {
        // Words with blanks and quotes reach the command unchanged.
        QTemporaryDir dir;
        // The apostrophe and the blanks would each split or spoil an unquoted shell word, so a
        // file of exactly this name shows that the word arrived whole.
        const QString file = dir.filePath("it's a file");
        const auto cmd = platform::shellCommand({"touch", file});
        QProcess p;
        p.start(cmd.program, cmd.arguments);
        // waitForFinished also returns false if the process could not start, so the exit code is
        // looked at only after a real end.
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(QFile::exists(file));
    }

    void sessionCommandsAreObservedNotRun()
    {
        // The record is shared by the whole process; the count of 2 and the indexes below hold
        // only if it starts out empty.
        testenv::detachedCommands().clear();
        QVERIFY(platform::startDetached(platform::sessionCommand(platform::SessionAction::Shutdown)));
        QVERIFY(platform::startDetached(platform::sessionCommand(platform::SessionAction::SignOut)));
        QCOMPARE(testenv::detachedCommands().size(), 2);
        // Commands are recorded in the order of the calls: index 0 is the shutdown, index 1 the
        // sign-out.
        QVERIFY(testenv::detachedCommands().at(0).contains("poweroff"));
        QVERIFY(testenv::detachedCommands().at(1).contains("terminate-user"));
    }

    void systemFacts()
    {
        QVERIFY(platform::processorCount() >= 1);
        // An empty string is the answer for "nothing is missing"; any other text would fail here
        // and be printed.
        QCOMPARE(platform::missingTlsDependency(), QString());
        QVERIFY(!platform::hardwareEncoderLibraryPresent(platform::HardwareEncoderLibrary::Nvenc, "C:\\Windows"));
    }

    // One rule for whether two paths resolve to one path: a link and its
    // file are one, a file that does not exist yet is known by its cleaned
    // path, and letter case tells files apart except on Windows.
    void sameResolvedPath_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");

        const QDir dir(QDir(home.path()).filePath(QStringLiteral("same-file")));
        // This makes same-file as well as sub. The folder sub stays empty and is there so that
        // "sub/.." names a real place on disk.
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("sub"))));
        const QString clip = dir.filePath(QStringLiteral("Clip.mkv"));
        const QString other = dir.filePath(QStringLiteral("other.mkv"));
        // Both files stay empty, so the row "two files" also shows that equal content does not
        // make two files one.
        for (const QString &path : {clip, other}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString link = dir.filePath(QStringLiteral("link.mkv"));
        // QFile::link fails if the name is taken, so a link that is already there is accepted and
        // the table can be built again in the same home.
        QVERIFY(QFile::exists(link) || QFile::link(clip, link));
        // out.mp4 is never created; its rows are decided by the cleaned path alone.
        const QString missing = dir.filePath(QStringLiteral("out.mp4"));
#ifdef Q_OS_WIN
        const bool caseIgnored = true;
#else
        const bool caseIgnored = false;
#endif

        // clang-format off
        QTest::newRow("the file itself") << clip << clip << true;
        QTest::newRow("dot segments") << dir.filePath(QStringLiteral("sub/../Clip.mkv")) << clip << true;
        QTest::newRow("native separators") << QDir::toNativeSeparators(clip) << clip << true;
        QTest::newRow("a link to the file") << link << clip << true;
        QTest::newRow("a link to the file, dot segments") << dir.filePath(QStringLiteral("sub/../link.mkv")) << clip << true;
        QTest::newRow("a link and another file") << link << other << false;
        QTest::newRow("two files") << clip << other << false;
        QTest::newRow("a missing file and an existing one") << missing << clip << false;
        QTest::newRow("a missing file, two spellings") << dir.filePath(QStringLiteral("sub/../out.mp4")) << missing << true;
        QTest::newRow("two missing files") << missing << dir.filePath(QStringLiteral("out.mkv")) << false;
        // clip.mkv is not created either: where letter case counts, this row compares a missing
        // file with an existing one.
        QTest::newRow("letter case, an existing file") << dir.filePath(QStringLiteral("clip.mkv")) << clip << caseIgnored;
        QTest::newRow("letter case, a missing file") << dir.filePath(QStringLiteral("OUT.mp4")) << missing << caseIgnored;
        // clang-format on
    }

    void sameResolvedPath()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(platform::sameResolvedPath(a, b), same);
        // The arguments are swapped because the answer must not depend on which of the two is the
        // link or the missing file.
        QCOMPARE(platform::sameResolvedPath(b, a), same);
    }

    // A file written whole, or a copy put in place with replaceFile (as a
    // save through QSettings does), replaces the file its links lead to, in
    // that file's folder, with the old file's mode and owner: the links stay
    // links. A file the user made read-only is not replaced at all.
    void aReplacementKeepsLinksModeAndOwner_data()
    {
        QTest::addColumn<bool>("whole"); // writeFileWhole, else replaceFile
        QTest::addColumn<int>("links");
        QTest::addColumn<int>("mode");  // -1: the file is new
        QTest::addColumn<int>("owner"); // -1: as made (root only otherwise)
        QTest::addColumn<bool>("replaced");
        // The rows are added once per writer, with the writer in front of the name: "a new file"
        // becomes "written whole: a new file" and "replaced: a new file".
        const auto rows = [](const char *writer, bool whole) {
            const auto row = [&](const char *name, int links, int mode, int owner, bool replaced) {
                QTest::addRow("%s: %s", writer, name) << whole << links << mode << owner << replaced;
            };
            row("a new file", 0, -1, -1, true);
            // Under the common umask of 022 a new file gets 0644, so 0600 and 0754 can come out
            // right only if the old mode was carried over.
            row("a file of mode 0600", 0, 0600, -1, true);
            row("a file of mode 0754", 0, 0754, -1, true);
            row("a link to a file of mode 0600", 1, 0600, -1, true);
            row("a link to a link", 2, 0644, -1, true);
            // No old file is written for this row, so the link dangles at first. The new file has
            // to appear where the link points, with the link left in place.
            row("a link to a file that is not there yet", 1, -1, -1, true);
            row("a file of another owner", 0, 0640, 4321, true);
            // Renaming over a file needs write access to its folder, not to the file, so the
            // file's own permissions would not stop a rename. The missing write bit has to be
            // heeded for the old bytes to survive.
            row("a read-only file (0444)", 0, 0444, -1, false);
            row("a link to a read-only file (0400)", 1, 0400, -1, false);
        };
        rows("written whole", true);
        rows("replaced", false);
    }
    void aReplacementKeepsLinksModeAndOwner()
    {
        QFETCH(bool, whole);
        QFETCH(int, links);
        QFETCH(int, mode);
        QFETCH(int, owner);
        QFETCH(bool, replaced);
        if (owner >= 0 && ::geteuid() != 0)
            QSKIP("only root can give the file another owner");
        QTemporaryDir dir(home.path() + QStringLiteral("/whole-XXXXXX"));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("files"))));
        const QString file = dir.filePath(QStringLiteral("files/settings.conf"));
        const QByteArray name = QFile::encodeName(file);
        // A mode of -1 skips this step, so the file does not exist when the writer is called.
        if (mode >= 0) {
            writeBytes(file, "old");
            QCOMPARE(::chmod(name.constData(), mode_t(mode)), 0);
        }
        // One number serves as user and group id, so a single column covers both; chown takes the
        // bare number and needs no account for it.
        if (owner >= 0)
            QCOMPARE(::chown(name.constData(), uid_t(owner), gid_t(owner)), 0);
        QString path = file;
        // Each turn links to the path of the turn before, so path ends as the outermost link. With
        // links = 2, link1 leads to link0 and link0 to files/settings.conf; with 0, path is the
        // file itself.
        for (int i = 0; i < links; ++i) {
            const QString link = dir.filePath(QStringLiteral("link%1").arg(i));
            QVERIFY(QFile::link(path, link));
            path = link;
        }
        // replaceFile's copy lies beside the file the links lead to.
        const QString copy = dir.filePath(QStringLiteral("files/copy"));
        if (!whole)
            writeBytes(copy, "new bytes");
        QString why;
        const bool done = whole ? platform::writeFileWhole(path, "new bytes", &why)
                                : platform::replaceFile(copy, path, &why);
        // Compared with the expected answer, since a refusal is the right result for the read-only
        // rows. The reason is printed only on a mismatch.
        QVERIFY2(done == replaced, qPrintable(why));
        QCOMPARE(fileBytes(file), replaced ? QByteArray("new bytes") : QByteArray("old"));
        // A writer that renamed its copy over the path it was given would leave a plain file here
        // instead of the link.
        QCOMPARE(QFileInfo(path).isSymLink(), links > 0);
        QCOMPARE(platform::linkedFile(path), file);
        if (mode >= 0) {
            struct stat info;
            QCOMPARE(::stat(name.constData(), &info), 0);
            // The mask drops the file type bits: a regular file's 0100600 becomes 0600, which can
            // be compared with the table.
            QCOMPARE(int(info.st_mode & 07777), mode);
            if (owner >= 0) {
                QCOMPARE(int(info.st_uid), owner);
                QCOMPARE(int(info.st_gid), owner);
            }
        }
        // Nothing else is left in either folder (but a copy not put in place).
        QStringList left{QStringLiteral("settings.conf")};
        if (!whole && !replaced)
            left.prepend(QStringLiteral("copy"));
        // entryList sorts by name, so "copy" comes before "settings.conf", which is why it is
        // prepended. Hidden files are listed too, so a leftover with a leading dot would show up.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("files"))).entryList(QDir::Files | QDir::Hidden), left);
        // The outer folder should hold just the links. The folder "files" is not counted because
        // QDir::Dirs is not asked for, and QDir::System brings in links that lead nowhere.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).size(), links);
    }

    // The names of the writer's copies carry a mark no person would choose,
    // and only exactly such names (with what a QSettings write adds to one)
    // count as the writer's.
    void siblingTempNames()
    {
        const QString store = QStringLiteral("Morvantix.conf");
        // The path is reduced to its file name because isSiblingTempName judges a bare name
        // against the store's name.
        const QString made = QFileInfo(platform::siblingTempPath(home.path() + QLatin1Char('/') + store,
                                                                 QStringLiteral("new")))
                                 .fileName();
        QVERIFY2(platform::isSiblingTempName(made, store), qPrintable(made));
        // QSettings takes a lock file ending in .lock and writes through a temporary file with a
        // random ending; leftovers of both kinds must be recognised.
        QVERIFY(platform::isSiblingTempName(made + QStringLiteral(".lock"), store));
        QVERIFY(platform::isSiblingTempName(made + QStringLiteral(".Ab12Cd"), store));
        // Near misses: the store itself, names a person might choose, a mark with no or too few
        // digits after it, one digit too many, capital hex letters, another store's name, a letter
        // put in front, and an unknown ending.
        for (const char *name :
             {"Morvantix.conf", "Morvantix.conf.new", "Morvantix.conf.newest-backup",
              "Morvantix.conf.check-me", "Morvantix.conf.new~mvtx", "Morvantix.conf.new~mvtx12",
              "Morvantix.conf.new~mvtx0123456789abcdef0", "Morvantix.conf.new~mvtx0123456789ABCDEF",
              "Other.conf.new~mvtx0123456789abcdef", "XMorvantix.conf.new~mvtx0123456789abcdef",
              "Morvantix.conf.new~mvtx0123456789abcdef.bak"})
            QVERIFY2(!platform::isSiblingTempName(QLatin1String(name), store), name);
    }

    // Links and mounts as the removal of job folders asks about them: a
    // folder bound or mounted on another is not on its mount, whatever its
    // device; a link is a link, never followed.
    void linksAndMountPoints_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("link");
        QTest::addColumn<bool>("sameMount");
        QTest::newRow("a folder") << "folder" << false << true;
        QTest::newRow("a file") << "file" << false << true;
        QTest::newRow("a link to a folder") << "link" << true << true;
        QTest::newRow("a folder of the same disk bound on it") << "bind" << false << false;
        QTest::newRow("a tmpfs mounted on it") << "tmpfs" << false << false;
    }
    void linksAndMountPoints()
    {
        QFETCH(QString, kind);
        QFETCH(bool, link);
        QFETCH(bool, sameMount);
        QTemporaryDir dir(home.path() + QStringLiteral("/mounts-XXXXXX"));
        const QString parent = dir.filePath(QStringLiteral("data"));
        const QString path = parent + QStringLiteral("/job-1");
        const QString own = dir.filePath(QStringLiteral("own"));
        QVERIFY(QDir().mkpath(parent) && QDir().mkpath(own));
        // Declared after dir and so destroyed before it: the mount object is gone by the time
        // QTemporaryDir deletes the tree.
        std::unique_ptr<testenv::Mount> mount;
        if (kind == QLatin1String("file")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(own, path));
        } else {
            QVERIFY(QDir().mkpath(path));
            if (kind != QLatin1String("folder")) {
                // With an empty source the row mounts a tmpfs. The folder "own" lies on the same
                // disk as path, so comparing device numbers could not tell the bind mount apart.
                mount = std::make_unique<testenv::Mount>(kind == QLatin1String("bind") ? own : QString(), path);
                if (!mount->mounted())
                    QSKIP(qPrintable(QStringLiteral("no mount: ") + mount->why()));
            }
        }
        QCOMPARE(platform::isLink(path), link);
        QCOMPARE(platform::onSameMount(path, parent), sameMount);
        QVERIFY(!platform::isLink(parent));
        // A path that does not exist counts as not on the mount.
        QVERIFY(!platform::onSameMount(dir.filePath(QStringLiteral("missing")), parent));
    }

    void taskbarRecordsLastState()
    {
        QWidget w;
        // winId makes Qt create the native window, so there is a handle to pass even though the
        // widget is never shown.
        TaskbarProgress *t = TaskbarProgress::create(w.winId());
        QVERIFY(t);
        // The record is static and outlives the object: held is true while the object exists and
        // false once it is deleted, which the last check reads after t is gone.
        QVERIFY(TaskbarProgress::lastRecord().held);
        t->setState(TaskbarProgress::Error);
        t->setValue(100, 100);
        QCOMPARE(TaskbarProgress::lastRecord().state, TaskbarProgress::Error);
        QCOMPARE(TaskbarProgress::lastRecord().completed, 100u);
        delete t;
        QVERIFY(!TaskbarProgress::lastRecord().held);
    }

private:
    testenv::IsolatedHome home;
};

// The taskbar test creates a QWidget, which needs the QApplication that QTEST_MAIN sets up.
QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
