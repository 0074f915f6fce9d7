// Work that is done once and not again: the store written only when it
// changes, the graphics adapters read by the lister program as the program
// itself reads them, a preview frame read once per frame, and preview frames
// extracted at the size the preview shows them.
#include "jobqueuefixture.h"
#include "storedqueue.h"

#include "app/preview.h"
#include "engine/progressparser.h"
#include "platform/filesystem.h"
#include "queue/jobrun.h"
#include "queue/queuerun.h"

#include <QAbstractAnimation>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QStyleFactory>

using namespace jobqueue;

namespace {
QString storeFile()
{
    return QSettings(QString::fromLatin1(SettingsOrganization),
                     QString::fromLatin1(SettingsApplication))
        .fileName();
}

// Dates the store file far back, so that any write of it shows.
void ageStoreFile()
{
    QFile file(storeFile());
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0)),
                             QFileDevice::FileModificationTime));
}

bool storeFileAged()
{
    return QFileInfo(storeFile()).lastModified().date().year() == 2001;
}

// Counts the style's animation frames and the paints of one widget. Installed
// last, it sees every event before the program's own filters.
class EventCount : public QObject
{
public:
    EventCount(QWidget *widget, int *frames, int *paints)
        : m_frames(frames)
        , m_paints(paints)
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::StyleAnimationUpdate)
            ++*m_frames;
        else if (event->type() == QEvent::Paint)
            ++*m_paints;
        return false;
    }

private:
    int *m_frames;
    int *m_paints;
};
// The style animations that run on a widget (a style animation is a child of
// the widget it animates).
int runningAnimations(QWidget *widget)
{
    int running = 0;
    for (const QAbstractAnimation *a : widget->findChildren<QAbstractAnimation *>())
        running += a->state() == QAbstractAnimation::Running ? 1 : 0;
    return running;
}
} // namespace

class TestRepeatedWork : public QObject, private Session
{
    Q_OBJECT
private slots:
    void init() { open(); }
    void cleanup() { close(); }

    void startUpWritesAnUnchangedStoreNot_data()
    {
        QTest::addColumn<int>("jobs");
        QTest::addColumn<bool>("copyJobs");
        QTest::newRow("empty queue") << 0 << true;
        // A list of one text comes back from the store as a lone text.
        QTest::newRow("one job") << 1 << true;
        QTest::newRow("jobs with scripts") << 3 << false;
    }
    void startUpWritesAnUnchangedStoreNot()
    {
        QFETCH(int, jobs);
        QFETCH(bool, copyJobs);
        storedqueue::Shape shape;
        shape.count = jobs;
        shape.copyJobs = copyJobs;
        storedqueue::write(home->path(), shape);
        restart(); // the first start may store what the form changes
        QCOMPARE(w->jobCount(), jobs);
        ageStoreFile();
        restart();
        QCOMPARE(w->jobCount(), jobs);
        QVERIFY2(storeFileAged(), "an unchanged start-up wrote the store");
        QCOMPARE(outOfStep(*w), QString());
    }

    void droppedJobIsStoredAtStartUp()
    {
        storedqueue::Shape shape;
        shape.count = 2;
        shape.copyJobs = false;
        const QStringList ids = storedqueue::write(home->path(), shape);
        restart();
        ageStoreFile();
        QVERIFY(QFile::remove(jobFilePath(JobFile::Script, ids.first())));
        restart();
        QVERIFY(!storeFileAged());
        QCOMPARE(stored("jobid").toList(), QVariantList{ids.last()});
    }

    void saveWritesEveryKeyInOneGo()
    {
        ageStoreFile();
        w->addJobToQueue(makeJob(home->path(), QStringLiteral("1200001")));
        QVERIFY(!storeFileAged());
        QCOMPARE(outOfStep(*w), QString());
        // Saving what the store holds leaves it alone (a file changed
        // beside the window would be written again: here it is as the
        // window wrote it).
        const platform::FileStamp written = platform::fileStamp(storeFile());
        w->saveJobQueue();
        w->saveJobStates();
        QVERIFY(platform::fileStamp(storeFile()) == written);
    }

    void writesOfABatchReachTheFileOnceItCloses()
    {
        // (Opening another settings object would write what is pending.)
        const QString file = storeFile();
        ageStoreFile();
        {
            SettingsBatch batch;
            writeSetting(QStringLiteral("gpu1"), 3);
            writeSettings({{QStringLiteral("timer"), false}, {QStringLiteral("gpu1"), 4}});
            QCOMPARE(batch.value(QStringLiteral("gpu1")).toInt(), 4);
            QVERIFY2(QFileInfo(file).lastModified().date().year() == 2001,
                     "a write inside the batch reached the file");
        }
        QVERIFY(!storeFileAged());
        QSettings settings(storeFile(), QSettings::NativeFormat);
        QCOMPARE(settings.value(QStringLiteral("gpu1")).toInt(), 4);
        QCOMPARE(settings.value(QStringLiteral("timer")).toBool(), false);
        // A start-up with a saved queue and no stored preferences stores
        // what its controls change in that one write.
        storedqueue::Shape shape;
        shape.count = 3;
        storedqueue::write(home->path(), shape);
        QSettings(storeFile(), QSettings::NativeFormat).remove(QStringLiteral("gpu2"));
        restart();
        QCOMPARE(stored("gpu2").toInt(), 1);
        QCOMPARE(w->jobCount(), 3);
    }

    void listerNamesTheAdaptersThisProcessFinds()
    {
        QProcess lister;
        lister.start(testenv::buildDir() + QStringLiteral("/morvantix-adapters"), QStringList());
        QVERIFY(lister.waitForFinished(60000));
        QCOMPARE(lister.exitCode(), 0);
        // An empty line closes the list: without it the program does not
        // take the list and opens the drivers in its own process instead.
        const QByteArray out = lister.readAllStandardOutput();
        QVERIFY2(out == "\n" || out.endsWith("\n\n"), out.constData());
        const QStringList listed =
            QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        platform::injectGraphicsAdapters(std::nullopt);
        QCOMPARE(listed, platform::graphicsAdapters());
    }

    void busyProgressBarIsRedrawnAtABoundedRate()
    {
        // The window's own progress bar as it is while a job waits for its
        // first progress line (busy), in the style of this platform, which
        // animates a busy bar.
        QProgressBar *bar = w->ui->progressBar;
        bar->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        bar->setRange(0, 0);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        int frames = 0, paints = 0;
        EventCount count(bar, &frames, &paints);
        // About a second of the style's own frames.
        QTRY_VERIFY_WITH_TIMEOUT(frames >= 40, 5000);
        QVERIFY2(paints <= frames / 2, qPrintable(QStringLiteral("%1 paints for %2 frames")
                                                      .arg(paints)
                                                      .arg(frames)));
        // The stripes still move.
        QVERIFY(paints >= 3);
    }

    // The first progress line of a job gives the busy bar its range: the
    // style's animation ends then, and with it its timer, for the rest of the
    // encode.
    void busyAnimationEndsOnceTheProgressHasARange()
    {
        QProgressBar *bar = w->ui->progressBar;
        bar->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        w->addJobToQueue(makeJob(home->path(), QStringLiteral("1200001")));
        w->jobRun->setRow(0);
        bar->setRange(0, 0);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        int frames = 0, paints = 0;
        EventCount count(bar, &frames, &paints);
        QTRY_VERIFY(frames >= 3 && runningAnimations(bar) > 0);
        setProgressPosition(QTime(0, 0, 1));
        setProgressPercent(10);
        QVERIFY(QMetaObject::invokeMethod(w.get(), "updateProgress"));
        QCOMPARE(bar->maximum(), 100);
        QTRY_COMPARE(runningAnimations(bar), 0);
        // Later progress lines draw the bar and start nothing again.
        setProgressPercent(20);
        const int before = paints;
        QVERIFY(QMetaObject::invokeMethod(w.get(), "updateProgress"));
        QTRY_VERIFY(paints > before);
        QCOMPARE(runningAnimations(bar), 0);
    }

    void previewFrameIsReadOncePerFrame()
    {
        const QString frame = home->path() + QStringLiteral("/1.jpg");
        QImage image(640, 360, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(frame));
        Preview p;
        p.setPreviewImage(frame);
        const qint64 shown = p.previewPix()->pixmap().cacheKey();
        QCOMPARE(p.previewPix()->pixmap().size(), QSize(426, 240));
        p.setPreviewImage(frame);
        QCOMPARE(p.previewPix()->pixmap().cacheKey(), shown);
        // The frames of a job are written once each and a job ends on the
        // placeholder: the next job's frame under the same name is read.
        image.fill(Qt::blue);
        QVERIFY(image.save(frame));
        p.setPreviewImage(QStringLiteral(":/Morvantix/Preview.png"));
        p.setPreviewImage(frame);
        QVERIFY(p.previewPix()->pixmap().cacheKey() != shown);
        const QColor seen = p.previewPix()->pixmap().toImage().pixelColor(10, 10);
        QVERIFY(seen.blue() > 200 && seen.red() < 60);
    }

    void previewFramesAreMadeAtThePreviewSize_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QSize>("frame");
        QTest::newRow("wide source") << QStringLiteral("1280x720") << QSize(426, 240);
        QTest::newRow("tall source") << QStringLiteral("480x640") << QSize(180, 240);
        QTest::newRow("small source, not enlarged") << QStringLiteral("160x120") << QSize(160, 120);
    }
    void previewFramesAreMadeAtThePreviewSize()
    {
        QFETCH(QString, source);
        QFETCH(QSize, frame);
        const QString clip = testenv::makeClip(
            home->path() + QStringLiteral("/src.mkv"),
            {QStringLiteral("testsrc2=size=%1:rate=25:duration=3").arg(source)},
            {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
             QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
        QVERIFY(!clip.isEmpty());
        const QString folder = home->path() + QStringLiteral("/frames");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(testenv::runFfmpeg(QStringList{QStringLiteral("-i"), clip}
                                   + queuerun::previewOutputArgs(folder + QStringLiteral("/%d.jpg"))));
        // One frame per second of source, numbered from 1.
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
                 QStringList({QStringLiteral("1.jpg"), QStringLiteral("2.jpg"), QStringLiteral("3.jpg")}));
        QCOMPARE(QImage(folder + QStringLiteral("/2.jpg")).size(), frame);
    }
};

QTEST_MAIN(TestRepeatedWork)
#include "tst_repeatedwork.moc"
