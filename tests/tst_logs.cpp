// The reporting services: user log lines and their styles, the process log
// file, the message-box routine with its answerer, and notifications.
#include "startupwindow.h"
#include "testenv.h"

#include "platform/filesystem.h"

#include <QFile>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace {
// The text and the character format at each offset of one line of the pane.
struct LineLook
{
    QString text;
    // Holds one entry per UTF-16 unit of the text, so formats[i] is the look of text[i]. The style
    // checks index both with the same i.
    QList<QTextCharFormat> formats;
};
// Takes a block number counted from 0. A number past the end gives an invalid block, which reads
// as empty text with no formats.
LineLook lookOfLine(const Morvantix &w, int line)
{
    LineLook look;
    const QTextBlock block = w.ui->LogsOutRTxtBox->document()->findBlockByNumber(line);
    look.text = block.text();
    // A fragment is a run of characters that share a format. Spreading each run over its
    // characters makes the result independent of how the document splits its runs, so two panes
    // can be compared offset by offset.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        for (int i = 0; i < f.length(); ++i)
            look.formats << f.charFormat();
    }
    return look;
}

// An empty pane has one block and counts as 0 lines; eight logged lines make nine blocks and count
// as 8.
int lineCount(const Morvantix &w)
{
    // The text ends with a line break, which leaves an empty last block.
    return w.ui->LogsOutRTxtBox->document()->blockCount() - 1;
}
} // namespace

// QtTest runs the private slots in the order they are declared. A slot whose name ends in _data
// only fills the table of its namesake, which then runs once for each row.
class TestLogs : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test function and again before each data row, with cleanup() after it, so
    // every row gets its own setUp().
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void lineStyles_data()
    {
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("error");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<QColor>("colour");
        // Weights are on the scale where 400 is QFont::Normal and 700 is QFont::Bold.
        QTest::addColumn<int>("weight");
        QTest::newRow("plain") << false << false << false << QColor(Qt::black) << 400;
        QTest::newRow("bold") << true << false << false << QColor(Qt::black) << 700;
        QTest::newRow("error") << false << true << false << QColor(Qt::red) << 400;
        QTest::newRow("warning") << false << false << true << QColor(Qt::darkYellow) << 400;
        // With both flags set the colour is red, not dark yellow. Bold is independent of the
        // colour, as the next row shows.
        QTest::newRow("error wins over warning") << false << true << true << QColor(Qt::red) << 400;
        QTest::newRow("all three") << true << true << true << QColor(Qt::red) << 700;
    }
    void lineStyles()
    {
        QFETCH(bool, bold);
        QFETCH(bool, error);
        QFETCH(bool, warning);
        QFETCH(QColor, colour);
        QFETCH(int, weight);
        window()->userLog(QStringLiteral("styled message"), bold, error, warning);
        window()->userLog(QStringLiteral("plain after"));
        // Both lines are found by counting back from the end, so lines already in the pane do not
        // matter: the styled one is at last - 1, the plain one at last.
        const int last = lineCount(*window()) - 1;

        const LineLook styled = lookOfLine(*window(), last - 1);
        // The offset where the message begins. In "[12:34:56]: styled message" the "]: " is found
        // at 9, so cut is 12, and offsets 0 to 11 must keep the plain look whatever the style.
        const int cut = styled.text.indexOf(QStringLiteral("]: ")) + 3;
        QVERIFY(QRegularExpression(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\]: styled message$"))
                    .match(styled.text)
                    .hasMatch());
        // Must hold before the loop, which uses one index for both the text and the formats.
        QCOMPARE(styled.formats.size(), styled.text.size());
        for (int i = 0; i < styled.text.size(); ++i) {
            const bool prefix = i < cut;
            QCOMPARE(styled.formats[i].foreground().color(), prefix ? QColor(Qt::black) : colour);
            QCOMPARE(styled.formats[i].fontWeight(), prefix ? 400 : weight);
        }

        // The style must end with its own line: the next plain line is black and of normal weight
        // throughout, its time prefix included.
        const LineLook plain = lookOfLine(*window(), last);
        QVERIFY(plain.text.endsWith(QStringLiteral("]: plain after")));
        for (const QTextCharFormat &f : plain.formats) {
            QCOMPARE(f.foreground().color(), QColor(Qt::black));
            QCOMPARE(f.fontWeight(), 400);
        }
    }

    void linesAppendAtTheEndWhereverTheCursorIs()
    {
        QTextEdit *pane = window()->ui->LogsOutRTxtBox;
        window()->userLog(QStringLiteral("first"));
        window()->userLog(QStringLiteral("second"));
        // The user clicks into the middle of the first line.
        QTextCursor c = pane->textCursor();
        c.setPosition(3);
        // textCursor() hands out a copy, so the move takes effect in the pane only once the cursor
        // is set back.
        pane->setTextCursor(c);
        window()->userLog(QStringLiteral("third"), false, true, false);
        const QStringList lines = startupwindow::logLines(*window());
        // Only the last three lines count. An insertion at the user's cursor would have put
        // "third" inside an earlier line.
        QCOMPARE(lines.mid(lines.size() - 3),
                 QStringList({"first", "second", "third"}));
        // The user's place is kept.
        QCOMPARE(pane->textCursor().position(), 3);
        // With the cursor at the end the pane follows the log.
        pane->moveCursor(QTextCursor::End);
        window()->userLog(QStringLiteral("fourth"));
        QVERIFY(pane->textCursor().atEnd());
    }

    // Lines gathered in a batch (the restore of a queue) read in the pane as
    // the same lines logged one by one: the same texts in the same order,
    // each character in the same format, styled lines among plain ones.
    void aBatchReadsAsLinesLoggedOneByOne()
    {
        // The order covers the joins between looks: two plain lines in a row at the start and at
        // the end, a single plain line between styled ones, and two styled lines side by side.
        const auto logSome = [](Morvantix &w) {
            w.userLog(QStringLiteral("plain one"));
            w.userLog(QStringLiteral("plain two"));
            w.userLog(QStringLiteral("red"), false, true, false);
            w.userLog(QStringLiteral("plain three"));
            w.userLog(QStringLiteral("bold"), true, false, false);
            w.userLog(QStringLiteral("yellow"), false, false, true);
            w.userLog(QStringLiteral("plain four"));
            w.userLog(QStringLiteral("plain five"));
        };
        const auto looks = [](Morvantix &w) {
            QList<LineLook> all;
            for (int i = 0; i < lineCount(w); ++i) {
                LineLook look = lookOfLine(w, i);
                // The two passes may fall in different seconds, so the time is cut from the text.
                // The formats keep their entries for it: "plain one" leaves 11 characters of text
                // but 21 formats, and the look of the prefix is compared too.
                look.text.remove(QRegularExpression(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\]")));
                all << look;
            }
            return all;
        };
        QTextEdit *pane = window()->ui->LogsOutRTxtBox;
        // Each pass starts from an empty pane, so its lines are numbered 0 to 7 and the two lists
        // match by index.
        pane->clear();
        logSome(*window());
        const QList<LineLook> oneByOne = looks(*window());
        pane->clear();
        window()->openUserLogBatch();
        logSome(*window());
        // The batch is closed before the pane is read, as the comparison is of the finished
        // result.
        window()->closeUserLogBatch();
        const QList<LineLook> batched = looks(*window());
        // The fixed count keeps two equally empty panes from passing as equal.
        QCOMPARE(batched.size(), 8);
        QCOMPARE(batched.size(), oneByOne.size());
        for (int i = 0; i < batched.size(); ++i) {
            QCOMPARE(batched[i].text, oneByOne[i].text);
            QCOMPARE(batched[i].formats, oneByOne[i].formats);
        }
        QVERIFY(pane->textCursor().atEnd());
    }

    void processLogAppendsWholeLines()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ProcessLogs-1.txt"));
        {
            // The inner scope closes this file, so its line is on disk before the log appends to
            // it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("existing\n");
        }
        // Before any job the file has no name: nothing is written, nothing breaks.
        window()->processLog(QStringLiteral("lost"));
        // From here on lines have a file to go to. The line logged before is not kept for later:
        // "lost" is absent from the text compared below.
        window()->processLogFile->setFileName(path);
        window()->processLog(QStringLiteral("one"));
        // The slot is called by its name, so a changed name or parameter type shows up here at run
        // time as false. The direct connection makes it run before invokeMethod returns.
        QVERIFY(QMetaObject::invokeMethod(window(), "writeFile", Qt::DirectConnection,
                                          Q_ARG(QString, QStringLiteral("two ünïcode"))));
        // The file stays open for the job's next lines, and every line
        // logged is in it already, for a reader while the job runs.
        QVERIFY(window()->processLogFile->isOpen());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The old line is still first, so the log appends instead of truncating, and the text is
        // written as UTF-8.
        QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("existing\none\ntwo ünïcode\n"));
        window()->processLog(QStringLiteral("three"));
        // The reader stays open at the place where it stopped, so the second readAll() returns
        // just the line added since.
        QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("three\n"));
    }

    void processLogCreatesItsFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("new.txt"));
        window()->processLogFile->setFileName(path);
        window()->processLog(QStringLiteral("header"));
        window()->processLog(QStringLiteral("line"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Compared as raw bytes, so each line must end in a bare "\n".
        QCOMPARE(f.readAll(), QByteArray("header\nline\n"));
    }

    void fileExistsTest()
    {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("a")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(platform::fileExists(f.fileName()));
        // A directory counts as existing too, while an empty path does not.
        QVERIFY(platform::fileExists(dir.path()));
        QVERIFY(!platform::fileExists(dir.filePath(QStringLiteral("b"))));
        QVERIFY(!platform::fileExists(QString()));
    }

    void messageBoxesGoThroughTheAnswerer()
    {
        // The checks below index the recorded boxes from 0, so earlier ones have to go first.
        clearRecordedMessageBoxes();
        // The answer depends on the kind of box, so each return value below shows that the request
        // carried the right kind.
        f.hooks->answer = [](const MessageBoxRequest &r) {
            return r.kind == QuestionBox ? QMessageBox::No : QMessageBox::Ok;
        };
        QCOMPARE(showMessageBox(window(), QuestionBox, QStringLiteral("Q"), QStringLiteral("Sure?"),
                                QMessageBox::Yes, QMessageBox::No),
                 QMessageBox::No);
        QCOMPARE(showMessageBox(window(), CriticalBox, QStringLiteral("Morvantix error"),
                                QStringLiteral("Bad"), QMessageBox::Ok, QMessageBox::Open,
                                QMessageBox::Help),
                 QMessageBox::Ok);
        QCOMPARE(f.hooks->boxes().size(), 2);
        QCOMPARE(f.hooks->boxes()[0].kind, int(QuestionBox));
        // The buttons passed one by one arrive in the request as one set of flags.
        QCOMPARE(f.hooks->boxes()[0].buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(f.hooks->boxes()[1].title, QStringLiteral("Morvantix error"));
        QCOMPARE(f.hooks->boxes()[1].text, QStringLiteral("Bad"));
        QCOMPARE(f.hooks->boxes()[1].buttons, QMessageBox::Ok | QMessageBox::Open | QMessageBox::Help);
    }

    void messageBoxWithoutAnswererIsModal()
    {
        // The real box: answered by pressing its No button.
        setMessageBoxAnswerer({});
        // Queued before the box is shown, because showMessageBox() blocks until it is answered.
        // The timer fires inside the box's own event loop, when it is the active modal widget.
        QTimer::singleShot(0, [] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            box->button(QMessageBox::No)->click();
        });
        QCOMPARE(showMessageBox(window(), QuestionBox, QStringLiteral("Q"), QStringLiteral("Sure?"),
                                QMessageBox::Yes, QMessageBox::No),
                 QMessageBox::No);
    }

    // Escape and the window's close button answer a box as its rejecting
    // button does; a box whose buttons all accept (the job path boxes' Open
    // and Ok) is answered as by Ok.
    void escapeAnswersTheBox_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QMessageBox::StandardButtons>("buttons");
        QTest::addColumn<bool>("closeButton");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        const QMessageBox::StandardButtons path = QMessageBox::Open | QMessageBox::Ok;
        // clang-format off
        QTest::newRow("job path box, Escape") << int(InformationBox) << path << false << QMessageBox::Ok;
        QTest::newRow("job path box, close") << int(InformationBox) << path << true << QMessageBox::Ok;
        // The cast is needed because a data row takes only the exact type of its column, and a
        // lone button is not a set of flags.
        QTest::newRow("Ok alone") << int(CriticalBox) << QMessageBox::StandardButtons(QMessageBox::Ok) << false << QMessageBox::Ok;
        QTest::newRow("Ok, Open and Help") << int(CriticalBox) << (QMessageBox::Ok | QMessageBox::Open | QMessageBox::Help) << false << QMessageBox::Ok;
        QTest::newRow("Yes and No") << int(QuestionBox) << (QMessageBox::Yes | QMessageBox::No) << false << QMessageBox::No;
        // clang-format on
    }
    void escapeAnswersTheBox()
    {
        QFETCH(int, kind);
        QFETCH(QMessageBox::StandardButtons, buttons);
        QFETCH(bool, closeButton);
        QFETCH(QMessageBox::StandardButton, answer);
        setMessageBoxAnswerer({});
        QTimer::singleShot(0, [closeButton] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            if (closeButton)
                box->close();
            else
                QTest::keyClick(box, Qt::Key_Escape);
            // A box that stayed open is ended without an answer.
            if (box->isVisible())
                box->reject();
        });
        // showMessageBox() takes its buttons singly, so the set is unpacked here. Unused places
        // stay NoButton, and a row may name at most three buttons.
        QMessageBox::StandardButton pressed[3] = {QMessageBox::NoButton, QMessageBox::NoButton,
                                                  QMessageBox::NoButton};
        int n = 0;
        // Each button is one bit, so doubling b visits them in order of value, not as the row
        // lists them: Open | Ok becomes Ok, Open, NoButton.
        for (int b = QMessageBox::FirstButton; b <= QMessageBox::LastButton; b <<= 1) {
            if (buttons.testFlag(QMessageBox::StandardButton(b)))
                pressed[n++] = QMessageBox::StandardButton(b);
        }
        QCOMPARE(showMessageBox(window(), kind, QStringLiteral("Job 1 input"), QStringLiteral("Path"),
                                pressed[0], pressed[1], pressed[2]),
                 answer);
    }

    void notificationsReachTheObserver()
    {
        showTrayNotification(window(), QStringLiteral("Job finished"), QStringLiteral("Job 1"));
        QCOMPARE(f.hooks->notifications.size(), 1);
        QCOMPARE(f.hooks->notifications[0].first, QStringLiteral("Job finished"));
        QCOMPARE(f.hooks->notifications[0].second, QStringLiteral("Job 1"));
        // Without an observer the tray icon is used; offscreen it is simply lost.
        setNotificationObserver({});
        showTrayNotification(window(), QStringLiteral("t"), QStringLiteral("x"));
        // The icon used for the message must not stay behind as a child of the window.
        QVERIFY(window()->findChildren<QSystemTrayIcon *>().isEmpty());
    }

private:
    // Several tests declare a local f that hides this member. window() still reaches the fixture
    // there.
    startupwindow::Fixture f;
    Morvantix *window() const { return f.window.get(); }
};

// Supplies a main() with the application object that the widgets need. The moc file is included
// after it because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestLogs)
#include "tst_logs.moc"
