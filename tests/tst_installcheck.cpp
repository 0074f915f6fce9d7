// The installation check: the required files in their order and the names
// reported for them; the application folders that the build stages; and a
// job start that finds its installation or its source incomplete.
//
// This program runs from a folder of its own (tests/installcheck), which it
// fills and empties itself, so it never disturbs the staged tests/ folder.
#include "queuerunfixture.h"

#include "engine/installcheck.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QPluginLoader>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QUrl>

using namespace queuerunfixture;

namespace {

QString under(const QString &folder, const QString &relative)
{
    return platform::joinPath(folder, relative);
}

bool fill(const QString &folder)
{
    for (const RequiredInstallFile &entry : requiredInstallFiles()) {
        const QString path = under(folder, entry.path);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.exists() && !file.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

} // namespace

class TestInstallCheck : public QObject
{
    Q_OBJECT

    Fixture f;

private slots:
    void listInOrder()
    {
        const QList<RequiredInstallFile> &list = requiredInstallFiles();
        QCOMPARE(list.size(), 130);
        QCOMPARE(list.first().path, QStringLiteral("\\libssl-1_1-x64.dll"));
        QCOMPARE(list.at(3).path, QStringLiteral("\\lib\\avcodec-60.dll"));
        QCOMPARE(list.at(25).path, QStringLiteral("\\vs\\vspipe.exe"));
        QCOMPARE(list.at(35).path, QStringLiteral("\\vs\\plugins\\models\\rife-v4.6\\flownet.bin"));
        QCOMPARE(list.at(65).path, QStringLiteral("\\vs\\plugins\\models-cunet\\noise0_model.bin"));
        QCOMPARE(list.at(83).path,
                 QStringLiteral("\\vs\\plugins\\models-upconv_7_anime_style_art_rgb\\noise0_scale2.0x_model.bin"));
        QCOMPARE(list.at(121).path, QStringLiteral("\\vs\\muvsfunc\\__init__.py"));
        QCOMPARE(list.last().path, QStringLiteral("\\vs\\Lib\\site-packages\\typing_extensions.py"));
        QSet<QString> paths;
        for (const RequiredInstallFile &entry : list)
            paths.insert(entry.path);
        QCOMPARE(paths.size(), 130);
    }

    void reportedName_data()
    {
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QString>("reported");
        // clang-format off
        QTest::newRow("complete") << QStringList() << QString();
        QTest::newRow("earliest in the list wins") << QStringList{"\\lib\\ffmpeg.exe", "\\libssl-1_1-x64.dll"} << "libssl-1_1-x64.dll";
        QTest::newRow("tls back-end") << QStringList{"\\tls\\qopensslbackend.dll"} << "qopensslbackend.dll";
        QTest::newRow("frame server") << QStringList{"\\vs\\vspipe.exe"} << "vspipe.exe";
        QTest::newRow("model v3.1") << QStringList{"\\vs\\plugins\\models\\rife-v3.1\\contextnet.param"} << "RIFE model v3.1";
        QTest::newRow("model v4") << QStringList{"\\vs\\plugins\\models\\rife-v4\\flownet.bin"} << "RIFE model v4.0";
        QTest::newRow("upconv photo") << QStringList{"\\vs\\plugins\\models-upconv_7_photo\\scale2.0x_model.param"} << "Upconv7 photo models";
        QTest::newRow("package init") << QStringList{"\\vs\\muvsfunc\\__init__.py"} << "muvsfunc";
        QTest::newRow("package module") << QStringList{"\\vs\\muvsfunc\\muvs.py"} << "muvs.py";
        QTest::newRow("same name, other package") << QStringList{"\\vs\\mvsfunc\\py.typed"} << "py.typed";
        QTest::newRow("last entry") << QStringList{"\\vs\\Lib\\site-packages\\typing_extensions.py"} << "typing_extensions.py";
        // clang-format on
    }
    void reportedName()
    {
        QFETCH(QStringList, missing);
        QFETCH(QString, reported);
        QTemporaryDir folder;
        QVERIFY(fill(folder.path()));
        for (const QString &relative : missing)
            QVERIFY(QFile::remove(under(folder.path(), relative)));
        QCOMPARE(findMissingDependency(folder.path()), reported);
    }

    // Only existence counts: a folder of that name will do.
    void folderCountsAsPresent()
    {
        QTemporaryDir folder;
        QVERIFY(fill(folder.path()));
        const QString tool = under(folder.path(), "\\vs\\vspipe.exe");
        QVERIFY(QFile::remove(tool));
        QVERIFY(QDir().mkpath(tool));
        QCOMPARE(findMissingDependency(folder.path()), QString());
    }

    // The build stages a complete installation beside the program and beside
    // the test programs, with the real FFmpeg tools and the stand-ins.
    void stagedApplicationFolders_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("program") << QString(MORVANTIX_BUILD_DIR);
        QTest::newRow("tests") << QString(MORVANTIX_BUILD_DIR "/tests");
    }
    void stagedApplicationFolders()
    {
        QFETCH(QString, folder);
        QCOMPARE(findMissingDependency(folder), QString());
        QProcess ffmpeg;
        ffmpeg.start(under(folder, "\\lib\\ffmpeg.exe"), {"-hide_banner", "-version"});
        QVERIFY(ffmpeg.waitForFinished(20000));
        QCOMPARE(ffmpeg.exitCode(), 0);
        QVERIFY(ffmpeg.readAllStandardOutput().startsWith("ffmpeg version"));
        for (const char *tool : {"\\lib\\ffprobe.exe", "\\vs\\vspipe.exe", "\\lib\\dovi_tool.exe"})
            QVERIFY2(QFileInfo(under(folder, tool)).isExecutable(), tool);
        QFile dummy(under(folder, "\\vs\\dummy.vpy"));
        QFile original(MORVANTIX_SOURCE_DIR "/tools/vspipe/dummy.vpy");
        QVERIFY(dummy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
        QCOMPARE(dummy.readAll(), original.readAll());
        QCOMPARE(probe(under(folder, "\\vs\\dummy.mkv")).streams, QStringList{"video:h264"});
        QCOMPARE(probe(under(folder, "\\demo\\Big_Buck_Bunny_Trailer_1080p.ogv")).streams,
                 (QStringList{"video:theora", "audio:vorbis"}));

        // Qt scans the application folder for plug-ins: the TLS back-end there
        // is a real one, not a file it fails to load.
        QPluginLoader tls(under(folder, "\\tls\\qopensslbackend.dll"));
        QCOMPARE(tls.metaData().value("IID").toString(), QStringLiteral("org.qt-project.Qt.QTlsBackend"));

        // The folder the "Licenses" button opens holds the licence texts of
        // the program and of what it ships and runs.
        for (const char *text : {"\\licenses\\Morvantix\\LICENSE", "\\licenses\\Qt\\copyright",
                                 "\\licenses\\Qt\\LGPL-3", "\\licenses\\FFmpeg\\copyright",
                                 "\\licenses\\FFmpeg\\GPL-2", "\\licenses\\OpenSSL\\copyright",
                                 "\\licenses\\ClearSans\\copyright",
                                 "\\licenses\\ClearSans\\Apache-2.0"}) {
            QFile file(under(folder, text));
            QVERIFY2(file.open(QIODevice::ReadOnly) && file.size() > 500, text);
        }
        QFile own(under(folder, "\\licenses\\Morvantix\\LICENSE"));
        QFile repository(MORVANTIX_SOURCE_DIR "/LICENSE");
        QVERIFY(own.open(QIODevice::ReadOnly) && repository.open(QIODevice::ReadOnly));
        QCOMPARE(own.readAll(), repository.readAll());
    }

    // A job start that finds a file of the installation missing shows which
    // one, ends the application and starts nothing.
    void missingInstallationFileStopsTheJob_data()
    {
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("reported");
        QTest::addColumn<bool>("help");
        // clang-format off
        QTest::newRow("nothing installed") << QString() << "libssl-1_1-x64.dll" << false;
        QTest::newRow("frame server, Help pressed") << "\\vs\\vspipe.exe" << "vspipe.exe" << true;
        QTest::newRow("a model file") << "\\vs\\plugins\\models-realsr\\realsr-x4.bin" << "RealSR models" << false;
        // clang-format on
    }
    void missingInstallationFileStopsTheJob()
    {
        QFETCH(QString, removed);
        QFETCH(QString, reported);
        QFETCH(bool, help);
        const QString appFolder = QCoreApplication::applicationDirPath();
        QVERIFY(!appFolder.endsWith("/tests")); // never the shared folder
        for (const char *top : {"lib", "vs", "tls", "libssl-1_1-x64.dll", "libcrypto-1_1-x64.dll"}) {
            const QString path = appFolder + '/' + top;
            QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path);
        }
        if (!removed.isEmpty()) {
            QVERIFY(fill(appFolder));
            QVERIFY(QFile::remove(under(appFolder, removed)));
        }

        f.setUp();
        Morvantix &w = *f.window;
        if (help)
            f.hooks->answer = [](const MessageBoxRequest &) { return QMessageBox::Help; };
        const QString source = makeSource(f.media + "/src.mkv");
        addJob(w, source, f.media + "/out");
        w.ui->StartBttn->click();

        QCOMPARE(f.hooks->boxTexts(),
                 QStringList{"Required dependency \"" + reported
                             + "\" is missing in the Morvantix installation folder. A clean "
                               "reinstall should fix this."});
        QCOMPARE(f.hooks->boxes().first().title, QStringLiteral("Morvantix error"));
        QCOMPARE(f.hooks->boxes().first().buttons, QMessageBox::Ok | QMessageBox::Help);
        QCOMPARE(w.fatalExitCode, 1);
        QVERIFY(!w.loader->encodeProcess);
        QCOMPARE(w.jobStatus(0), JobActive);
        QCOMPARE(w.jobStates->value(0), JobWaiting);
        QCOMPARE(f.hooks->urls.size(), help ? 1 : 0);
        f.tearDown();
    }

    // A source that has gone by the time its job starts: the job does not
    // start, the user is told which file is missing.
    void missingSourceStopsTheJob()
    {
        QVERIFY(fill(QCoreApplication::applicationDirPath()));
        f.setUp();
        Morvantix &w = *f.window;
        const QString source = makeSource(f.media + "/src.mkv");
        addJob(w, source, f.media + "/out");
        QVERIFY(QFile::remove(source));
        w.ui->StartBttn->click();
        QCOMPARE(f.hooks->boxTexts().size(), 1);
        QVERIFY(f.hooks->boxTexts().first().contains(QDir::toNativeSeparators(source)));
        QCOMPARE(w.fatalExitCode, 1);
        QVERIFY(!w.loader->encodeProcess);
        f.tearDown();
    }
};

QTEST_MAIN(TestInstallCheck)
#include "tst_installcheck.moc"
