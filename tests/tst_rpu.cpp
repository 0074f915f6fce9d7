// Dolby Vision RPU extraction with the real ffmpeg piped into the dovi_tool
// stand-in: a source with RPU units, one whose stream the bitstream filter
// refuses, one without RPU units (also with an older RPU file of the same
// name lying there), the source line changed while extracting, no source,
// no dovi_tool; and choosing the HDR10+ metadata file.
#include "jobcreationfixture.h"

#include "engine/errorscan.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace jobcreation;

namespace {

// Drives the main window's RPU and HDR10+ buttons and judges the outcome by the recorded message
// boxes and the text fields. The tools are linked and the three source videos made once; each test
// row then gets a window of its own with a known text in the RPU field. An RPU test clicks through
// extract(), waits with waitForExtraction() where a process runs, and then compares texts() and
// the field. The program also starts a copy of itself with this variable set: in that child the
// other tests return at once and missingToolInChild does its work, while in the parent it is the
// one that returns.
const char *const ChildVariable = "MORVANTIX_RPU_TEST_CHILD";

bool inChild()
{
    return qEnvironmentVariableIsSet(ChildVariable);
}

// `path` as a link to `target`, unless something is there already (several
// test programs may stage the same application folder at once).
bool stageLink(const QString &path, const QString &target)
{
    if (QFileInfo::exists(path))
        return true;
    QDir().mkpath(QFileInfo(path).path());
    // The second look covers another program making the link after the check above: link() then
    // fails, yet the path is there and the staging counts as done.
    return QFile::link(target, path) || QFileInfo::exists(path);
}

// Annex B HEVC with a Dolby Vision RPU unit (NAL type 62, payload starting
// 0x19) after every picture, as a Dolby Vision stream carries them.
QByteArray withRpuUnits(const QByteArray &annexB)
{
    // The length is given because the bytes start with nulls; without it the array would end at
    // the first one and be empty.
    const QByteArray prefix("\x00\x00\x01", 3);
    QList<qsizetype> starts;
    // A four-byte start code is matched by its last three bytes, so its leading zero is left at
    // the end of the unit before it.
    for (qsizetype i = annexB.indexOf(prefix); i >= 0; i = annexB.indexOf(prefix, i + 3))
        starts << i;
    const QByteArray startCode("\x00\x00\x00\x01", 4);
    // The header's first byte carries the type in bits 1 to 6: 0x7c is 124, and 124 >> 1 is 62.
    const QByteArray rpu = startCode + QByteArray("\x7c\x01\x19\x08\x09\x80", 6);
    QByteArray out;
    for (int k = 0; k < starts.size(); ++k) {
        const qsizetype begin = starts[k] + 3;
        QByteArray unit = annexB.mid(begin, (k + 1 < starts.size() ? starts[k + 1] : annexB.size()) - begin);
        // Drops the zero left over from the next unit's longer start code; every unit gets a
        // four-byte start code again below.
        while (unit.endsWith('\0'))
            unit.chop(1);
        out += startCode + unit;
        // Types below 32 are coded slices, the rest parameter sets and the like: 0x26 gives 19 and
        // is followed by an RPU unit, 0x40 gives 32 and is not. This is once per picture as long
        // as a picture is a single slice.
        if (!unit.isEmpty() && ((uchar(unit[0]) >> 1) & 0x3f) < 32)
            out += rpu;
    }
    return out;
}

// Encodes to a raw stream beside `path`, edits its bytes if RPU units are wanted, then wraps it
// into the container that the suffix of `path` names. An empty result means that a step failed.
QString makeHevc(const QString &path, bool rpuUnits)
{
    const QString raw = path + QStringLiteral(".hevc");
    if (!testenv::runFfmpeg({"-f", "lavfi", "-i", probefixture::lavfiVideo("64x48", "10"), "-c:v",
                             "libx265", "-x265-params", "log-level=error", "-f", "hevc", raw}))
        return QString();
    QFile f(raw);
    if (!f.open(QIODevice::ReadWrite))
        return QString();
    QByteArray stream = f.readAll();
    if (rpuUnits) {
        stream = withRpuUnits(stream);
        f.resize(0);
        // resize() does not move the position, which readAll() left at the old end; writing from
        // there would put a gap of zeros before the stream.
        f.seek(0);
        f.write(stream);
    }
    // Flushes the stream to the file before ffmpeg, another process, reads it.
    f.close();
    // The raw stream is read at a stated rate, and copied rather than encoded again so that the
    // inserted units stay in it.
    const bool ok = testenv::runFfmpeg({"-f", "hevc", "-r", "10", "-i", raw, "-c", "copy", path});
    QFile::remove(raw);
    return ok ? path : QString();
}

// The suffix of the source stays in the name: "dolby vision.mp4" gives "rpu_dolby vision.mp4.bin".
QString expectedRpuFile(const QString &source)
{
    return QDir::toNativeSeparators(platform::tempFolder() + QStringLiteral("/rpu_")
                                    + QFileInfo(source).fileName() + QStringLiteral(".bin"));
}

} // namespace

class TestRpu : public QObject, private Fixture
{
    Q_OBJECT

    QTemporaryDir sources;
    // Filled by initTestCase() and shared by all tests; in the child they stay empty.
    QString withRpu, withoutRpu, avcSource;

    void extract(const QString &source)
    {
        w->ui->SelectInTxtBox->setText(source);
        // Cleared just before the click, so that texts() holds only what this extraction reported.
        clearRecordedMessageBoxes();
        w->ui->RpuFileBttn->click();
    }
    // The button comes back once the whole extraction has been judged.
    bool waitForExtraction()
    {
        QDeadlineTimer deadline(30000);
        // qWait() keeps the event loop turning; a plain sleep would hold back the signals that
        // report the end of the process.
        while (!w->ui->RpuFileBttn->isEnabled() && !deadline.hasExpired())
            QTest::qWait(10);
        return w->ui->RpuFileBttn->isEnabled() && !w->loader->rpuProcess;
    }
    QStringList texts() const
    {
        QStringList t;
        for (const MessageBoxRequest &r : recordedMessageBoxes())
            t << r.title + QStringLiteral(": ") + r.text;
        return t;
    }

private slots:
    void initTestCase()
    {
        // Staging here would provide the very tool that missingToolInChild needs to be absent.
        if (inChild())
            return;
        QVERIFY(sources.isValid());
        const QString standIn = testenv::buildDir() + QStringLiteral("/tools/dovi_tool/dovi_tool");
        // A skip in initTestCase() skips every test of the program.
        if (!QFileInfo::exists(standIn))
            QSKIP("the dovi_tool stand-in is not built");
        QVERIFY(stageLink(platform::appPath(QStringLiteral("\\lib\\dovi_tool.exe")), standIn));
        QVERIFY(stageLink(platform::appPath(QStringLiteral("\\lib\\ffmpeg.exe")),
                          QStandardPaths::findExecutable(QStringLiteral("ffmpeg"))));
        QVERIFY(QDir().mkpath(sources.path() + QStringLiteral("/my clips")));
        withRpu = makeHevc(sources.path() + QStringLiteral("/my clips/dolby vision.mp4"), true);
        withoutRpu = makeHevc(sources.path() + QStringLiteral("/plain.mp4"), false);
        avcSource = makeSource(sources.path() + QStringLiteral("/avc.mkv"));
        QVERIFY(!withRpu.isEmpty());
        QVERIFY(!withoutRpu.isEmpty());
        QVERIFY(!avcSource.isEmpty());
    }

    void init()
    {
        open();
        QDir().mkpath(platform::tempFolder());
        // The buttons as the user reaches them: software HEVC, the Dolby
        // Vision and HDR metadata groups on.
        MainWindowUi *ui = w->ui;
        ui->VideoEncDD->setCurrentIndex(1);
        ui->Hardware265CB->setChecked(false);
        ui->DBVisionGB->setChecked(true);
        ui->HDRMetadataGB->setChecked(true);
        // click() does nothing on a disabled button, so a wrong setup is caught here rather than
        // as a missing message later.
        QVERIFY(ui->RpuFileBttn->isEnabled());
        QVERIFY(ui->DynamicMetadataBttn->isEnabled());
        // A marker: a failed extraction must leave exactly this text in the field.
        ui->RpuTxtBox->setText(QStringLiteral("kept.bin"));
    }
    void cleanup() { close(); }

    // A path with blanks reaches ffmpeg as one argument.
    void theRpuOfTheSourceIsExtracted()
    {
        if (inChild())
            return;
        extract(withRpu);
        // Shows that the extraction has started and still runs; with the button enabled,
        // waitForExtraction() would return at once and prove nothing.
        QVERIFY(!w->ui->RpuFileBttn->isEnabled());
        QVERIFY(waitForExtraction());
        QCOMPARE(texts(), QStringList{"Extract complete: RPU file extracted successfully."});
        const QString file = expectedRpuFile(withRpu);
        QCOMPARE(w->ui->RpuTxtBox->text(), file);
        QVERIFY(QFileInfo(file).size() > 0);
    }

    void failuresLeaveTheRpuFieldAlone_data()
    {
        // 0 is the AVC source, 1 the HEVC source without RPU units, 2 a path where no file exists.
        QTest::addColumn<int>("which");
        QTest::addColumn<bool>("oldFileThere");
        QTest::addColumn<QString>("message");
        const QString noDolby = QStringLiteral(
            "Morvantix error: The source video does not have supported Dolby Vision metadata.");
        const QString unknown =
            QStringLiteral("Morvantix error: Unknown error occured while extracting RPU file.");
        QTest::newRow("not HEVC") << 0 << false << noDolby;
        QTest::newRow("HEVC without RPU") << 1 << false << unknown;
        QTest::newRow("HEVC without RPU, an older file of that name") << 1 << true << unknown;
        QTest::newRow("source missing") << 2 << false << unknown;
    }
    void failuresLeaveTheRpuFieldAlone()
    {
        if (inChild())
            return;
        QFETCH(int, which);
        QFETCH(bool, oldFileThere);
        QFETCH(QString, message);
        const QString source = which == 0   ? avcSource
                               : which == 1 ? withoutRpu
                                            : sources.path() + QStringLiteral("/gone.mp4");
        if (oldFileThere) {
            QVERIFY(!jobqueue::writeFile(expectedRpuFile(source), "old").isEmpty());
            QFile old(expectedRpuFile(source));
            QVERIFY(old.open(QIODevice::ReadWrite));
            // Puts the old file a minute back, so that its time clearly differs from that of a
            // file written by this extraction. Its mere existence must not count as success.
            old.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                            QFileDevice::FileModificationTime);
        }
        extract(source);
        QVERIFY(waitForExtraction());
        QCOMPARE(texts(), QStringList{message});
        QCOMPARE(w->ui->RpuTxtBox->text(), QStringLiteral("kept.bin"));
        QVERIFY(w->ui->RpuFileBttn->isEnabled());
    }

    // The field names the file that was extracted, not one of the source
    // chosen meanwhile.
    void aSourceChangedMeanwhileDoesNotRenameTheResult()
    {
        if (inChild())
            return;
        extract(withRpu);
        // Set before the test turns the event loop again, so the result is handled with the other
        // source already in the field.
        w->ui->SelectInTxtBox->setText(withoutRpu);
        QVERIFY(waitForExtraction());
        QCOMPARE(texts(), QStringList{"Extract complete: RPU file extracted successfully."});
        QCOMPARE(w->ui->RpuTxtBox->text(), expectedRpuFile(withRpu));
    }

    void noSourceStartsNothing()
    {
        if (inChild())
            return;
        // Set beforehand so that the last check shows the click clearing it; starting from false,
        // that check would pass without any effect of the click.
        setDolbyVisionRpuError(true);
        extract(QString());
        QCOMPARE(texts(), QStringList{"Morvantix error: A source file must be specified to use "
                                      "this feature."});
        QVERIFY(!w->loader->rpuProcess);
        QVERIFY(w->ui->RpuFileBttn->isEnabled());
        QVERIFY(!dolbyVisionRpuError());
    }

    // Run in a copy of this program beside which no dovi_tool is installed.
    void aMissingDoviToolIsReported()
    {
        if (inChild())
            return;
        QTemporaryDir dir;
        const QString copy = dir.path() + QStringLiteral("/tst_rpu");
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(ChildVariable), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        // Puts the child's error output into readAll() too, which is the message shown if it
        // fails.
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The argument limits the child to this one test; initTestCase(), init() and cleanup()
        // still run around it.
        child.start(copy, {QStringLiteral("missingToolInChild")});
        QVERIFY(child.waitForFinished(60000));
        // The exit code of a Qt test program is its number of failed checks, so 0 means the child
        // passed.
        QVERIFY2(child.exitCode() == 0, child.readAll().constData());
    }
    void missingToolInChild()
    {
        if (!inChild())
            return;
        QVERIFY(!QFileInfo::exists(platform::appPath(QStringLiteral("\\lib\\dovi_tool.exe"))));
        // No such file is needed: the missing tool is what must be reported.
        extract(QStringLiteral("/any/source.mkv"));
        QCOMPARE(texts(), QStringList{"Morvantix error: Required dependency \"dovi_tool.exe\" is "
                                      "missing in Morvantix installation. A clean reinstall "
                                      "should fix this."});
        QVERIFY(!w->loader->rpuProcess);
        QVERIFY(w->ui->RpuFileBttn->isEnabled());
    }

    void theHdr10PlusFileIsChosen_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void theHdr10PlusFileIsChosen()
    {
        if (inChild())
            return;
        QFETCH(bool, choose);
        const QString file = home->path() + QStringLiteral("/meta data.json");
        QVERIFY(!jobqueue::writeFile(file, "{}").isEmpty());
        w->ui->DynamicHDRTxtBox->setText(QStringLiteral("before.json"));
        // The answer below needs a dialog made of Qt widgets; a native one offers no name field to
        // find. The setting stays on for the rest of the program.
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        QString caption, filter;
        // Answers the dialog as soon as it is up.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!d)
                return;
            // Stopped at the first sight of the dialog, so that it is answered once.
            poll.stop();
            caption = d->windowTitle();
            filter = d->nameFilters().join(';');
            if (!choose) {
                d->reject();
                return;
            }
            // Typed into the name field, as a user may.
            auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (name)
                name->setText(file);
            // done(), not accept(): the dialog's own existence test would
            // wait for its folder model to load.
            QMetaObject::invokeMethod(d, "done", Q_ARG(int, QDialog::Accepted));
        });
        // Started before the click, which returns only after the dialog has closed; the timer
        // fires inside the dialog's own event loop.
        poll.start(20);
        w->ui->DynamicMetadataBttn->click();
        QCOMPARE(caption, QStringLiteral("Select dynamic metadata file"));
        QCOMPARE(filter, QStringLiteral("DHDR10 file (*.json)"));
        // Cancelling must leave the earlier text as it was.
        QCOMPARE(w->ui->DynamicHDRTxtBox->text(),
                 choose ? QDir::toNativeSeparators(file) : QStringLiteral("before.json"));
    }
};

QTEST_MAIN(TestRpu)
#include "tst_rpu.moc"
