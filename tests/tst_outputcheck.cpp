// The check of a finished output with the real ffprobe, on clips made with
// lavfi: whole outputs pass, outputs whose video is cut short (also when
// their audio is whole), too long, without video or unreadable do not; a
// source of unknown duration is held to the frames the encoder reported,
// and a source whose audio outlasts its video to the length of that video.
#include "engine/outputcheck.h"
#include "testenv.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString lavfiVideo(const QString &seconds)
{
    return QStringLiteral("testsrc2=size=160x120:rate=25:duration=") + seconds;
}

QString lavfiTone(const QString &seconds)
{
    return QStringLiteral("sine=frequency=440:duration=") + seconds;
}

const QStringList x264{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};

} // namespace

class TestOutputCheck : public QObject
{
    Q_OBJECT

    QTemporaryDir clips;

    QString clip(const QString &name) const { return clips.filePath(name); }

    bool make(const QString &name, const QStringList &inputs, const QStringList &extra)
    {
        return !testenv::makeClip(clip(name), inputs, extra).isEmpty();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(clips.isValid());
        const QStringList flac{"-c:a", "flac"};
        QVERIFY(make("av4.mkv", {lavfiVideo("4"), lavfiTone("4")}, x264 + flac));
        QVERIFY(make("cut.mkv", {lavfiVideo("1.2"), lavfiTone("4")}, x264 + flac));
        QVERIFY(make("cut.mp4", {lavfiVideo("1.2"), lavfiTone("4")}, x264 + QStringList{"-c:a", "aac"}));
        // B-frames in a stream whose timestamps do not start at 0.
        QVERIFY(make("av4.ts", {lavfiVideo("4"), lavfiTone("4")},
                     {"-c:v", "libx264", "-preset", "medium", "-bf", "3", "-c:a", "aac"}));
        QVERIFY(make("short1.mkv", {lavfiVideo("4")}, x264 + QStringList{"-frames:v", "99"}));
        QVERIFY(make("short3.mkv", {lavfiVideo("4")}, x264 + QStringList{"-frames:v", "97"}));
        QVERIFY(make("tone.mka", {lavfiTone("4")}, flac));
        QVERIFY(make("v2a3.mkv", {lavfiVideo("2"), lavfiTone("3")}, x264 + flac));
        QVERIFY(make("v2.mkv", {lavfiVideo("2")}, x264));
        QVERIFY(make("v1.mkv", {lavfiVideo("1")}, x264));
        QFile junk(clip("junk.mkv"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("this is not a video\n");
    }

    void judgesTheOutput_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("durationMs"); // -1: the source's duration is unknown
        QTest::addColumn<int>("reportedFrames");
        QTest::addColumn<QString>("problem"); // what the problem starts with; empty: whole
        QTest::newRow("whole") << "av4.mkv" << "" << 4000 << 0 << "";
        QTest::newRow("whole, MPEG-TS with B-frames") << "av4.ts" << "" << 4000 << 0 << "";
        QTest::newRow("one frame short") << "short1.mkv" << "" << 4000 << 0 << "";
        QTest::newRow("three frames short")
            << "short3.mkv" << "" << 4000 << 0 << "output is 3.9 s long, the source 4.0 s";
        QTest::newRow("video cut short, audio whole")
            << "cut.mkv" << "" << 4000 << 0 << "output is 1.2 s long, the source 4.0 s";
        QTest::newRow("video cut short, audio whole, MP4")
            << "cut.mp4" << "" << 4000 << 0 << "output is 1.2 s long, the source 4.0 s";
        QTest::newRow("longer than the source")
            << "av4.mkv" << "" << 2000 << 0 << "output is 4.0 s long, the source 2.0 s";
        QTest::newRow("no video") << "tone.mka" << "" << 4000 << 0 << "output has no readable video stream";
        QTest::newRow("not a media file") << "junk.mkv" << "" << 4000 << 0 << "output cannot be read (";
        QTest::newRow("missing")
            << "gone.mkv" << "" << 4000 << 0 << "output cannot be read (the file does not exist)";
        QTest::newRow("unknown duration, the frames reported") << "av4.mkv" << "" << -1 << 100 << "";
        QTest::newRow("unknown duration, frames missing")
            << "cut.mkv" << "" << -1 << 100 << "output has 30 video frames, the encoder reported 100";
        QTest::newRow("unknown duration, nothing reported") << "v1.mkv" << "" << -1 << 0 << "";
        QTest::newRow("source's audio outlasts its video") << "v2.mkv" << "v2a3.mkv" << 3000 << 0 << "";
        QTest::newRow("source's audio outlasts its video, output short")
            << "v1.mkv" << "v2a3.mkv" << 3000 << 0 << "output is 1.0 s long, the source 3.0 s";
    }
    void judgesTheOutput()
    {
        QFETCH(QString, output);
        QFETCH(QString, source);
        QFETCH(int, durationMs);
        QFETCH(int, reportedFrames);
        QFETCH(QString, problem);
        OutputExpectation expected;
        if (durationMs >= 0)
            expected.duration = QTime(0, 0).addMSecs(durationMs);
        expected.frameRate = 25;
        expected.reportedFrames = reportedFrames;
        const QString found = checkFinishedOutput(QStringLiteral("ffprobe"), clip(output),
                                                  source.isEmpty() ? QString() : clip(source),
                                                  expected);
        if (problem.isEmpty())
            QCOMPARE(found, QString());
        else
            QVERIFY2(found.startsWith(problem), qPrintable(found));
    }
};

QTEST_MAIN(TestOutputCheck)
#include "tst_outputcheck.moc"
