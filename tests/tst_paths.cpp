/*
 * Table-driven check that a folder and a suffix written with backslashes join into one path with a
 * single separator between them, whether or not either side brings its own.
 */
#include "platform/paths.h"

#include <QDir>
#include <QtTest>

class TestPaths : public QObject
{
    Q_OBJECT
private slots:
    void joinPath_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("expected");
        // clang-format off
        QTest::newRow("data folder") << "/home/x" << "\\AppData\\Local\\Morvantix" << "/home/x/AppData/Local/Morvantix";
        QTest::newRow("trailing separator") << "/home/x/" << "\\lib\\ffprobe.exe" << "/home/x/lib/ffprobe.exe";
        QTest::newRow("no leading separator") << "/opt/app" << "vs\\vspipe.exe" << "/opt/app/vs/vspipe.exe";
        QTest::newRow("root") << "/" << "\\tmp" << "/tmp";
        // clang-format on
    }
    void joinPath()
    {
        QFETCH(QString, folder);
        QFETCH(QString, suffix);
        QFETCH(QString, expected);
        // The table spells its results with forward slashes, so they are converted first; on Linux
        // "/home/x/lib/ffprobe.exe" stays as it is.
        QCOMPARE(platform::joinPath(folder, suffix), QDir::toNativeSeparators(expected));
    }
};

QTEST_GUILESS_MAIN(TestPaths)
#include "tst_paths.moc"
