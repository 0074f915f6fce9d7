// The store's file as the checked writer encodes it is byte for byte the
// file QSettings writes for the same keys, for every kind of value the
// program stores and for texts of every kind of character; what the
// encoding does not cover it refuses, and a save of such a value still
// reaches the store whole.
#include "testenv.h"

#include "app/settingsfile.h"
#include "app/settingsstore.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QTime>
#include <QtTest>

namespace {

using testenv::fileBytes;

// What QSettings writes for the keys into a new file.
QByteArray writtenByQSettings(const QString &path, const QMap<QString, QVariant> &values)
{
    QFile::remove(path);
    {
        QSettings settings(path, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            settings.setValue(it.key(), it.value());
        settings.sync();
    }
    return fileBytes(path);
}

// The encoding's file for the keys; empty with *refused when a key is not
// covered.
QByteArray encoded(const QMap<QString, QVariant> &values, bool *refused = nullptr)
{
    QMap<QString, QByteArray> lines;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        QByteArray line;
        if (!encodeSettingsLine(it.key(), it.value(), &line)) {
            if (refused)
                *refused = true;
            return QByteArray();
        }
        lines.insert(it.key(), line);
    }
    return settingsFileBytes(lines);
}

QString randomText(QRandomGenerator &random, int length)
{
    // Separators, quotes, escapes, blanks, controls, hexadecimal digits (which
    // follow an escape), '@', Latin-1, other planes and surrogate pairs.
    static const QString pool = QString::fromUtf16(u" ,;=\"\\@\t\n\r\x01\x1f\x7f\x30\x31\x39")
                                + QStringLiteral("aAfFgz%/:.-_") + QChar(0xe9) + QChar(0xff)
                                + QChar(0x100) + QChar(0x65e5) + QString::fromUcs4(U"\U0001F600");
    QString text;
    for (int i = 0; i < length; ++i) {
        const int at = int(random.bounded(pool.size()));
        if (QChar(pool.at(at)).isLowSurrogate())
            continue;
        text += pool.at(at);
        if (QChar(pool.at(at)).isHighSurrogate())
            text += pool.at(at + 1);
    }
    return text;
}

} // namespace

class TestSettingsFile : public QObject
{
    Q_OBJECT

    testenv::IsolatedHome home;
    QString file() const { return home.path() + QStringLiteral("/written.conf"); }

private slots:
    void theFileIsWhatQSettingsWrites_data()
    {
        QTest::addColumn<QVariant>("value");
        const QStringList args{QStringLiteral("-y"), QStringLiteral("-i"),
                               QStringLiteral("/home/u/My Videos/a, b; c=d \"e\".mkv"),
                               QStringLiteral("-c:v"), QStringLiteral("libx264"),
                               QStringLiteral("-metadata:g"), QStringLiteral("title=Été 日本 \U0001F600"),
                               QStringLiteral("-vf"), QStringLiteral("scale=1920:-2,fps=30")};
        // clang-format off
        QTest::newRow("true") << QVariant(true);
        QTest::newRow("false") << QVariant(false);
        QTest::newRow("a number") << QVariant(7);
        QTest::newRow("a negative number") << QVariant(-42);
        QTest::newRow("a large number") << QVariant(qint64(1) << 40);
        QTest::newRow("a double") << QVariant(0.1);
        QTest::newRow("a plain text") << QVariant(QStringLiteral("1.2.3"));
        QTest::newRow("an empty text") << QVariant(QString());
        QTest::newRow("blanks around") << QVariant(QStringLiteral("  padded "));
        QTest::newRow("separators") << QVariant(QStringLiteral("a,b;c=d"));
        QTest::newRow("quotes and backslashes") << QVariant(QStringLiteral("C:\\Users\\\"me\""));
        QTest::newRow("controls and digits after them") << QVariant(QString::fromUtf16(u"a\tb\nc\rd\x01\x32\x65\x1f\x66\x7f\x30\a\b\f\v"));
        QTest::newRow("a text that starts with @") << QVariant(QStringLiteral("@Variant(x)"));
        QTest::newRow("a text that starts with @@") << QVariant(QStringLiteral("@@x"));
        QTest::newRow("characters of every plane") << QVariant(QStringLiteral("é ÿ Ā 日本 \U0001F600 end"));
        QTest::newRow("a list of texts") << QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b c")});
        QTest::newRow("a list of one text") << QVariant(QStringList{QStringLiteral("only")});
        QTest::newRow("an empty list of texts") << QVariant(QStringList());
        QTest::newRow("an empty list") << QVariant(QVariantList());
        QTest::newRow("a list of one value") << QVariant(QVariantList{QStringLiteral("1300000")});
        QTest::newRow("a list of texts as values") << QVariant(QVariantList{QStringLiteral("Waiting"), QStringLiteral("@Finished"), QStringLiteral("a, b")});
        QTest::newRow("a list of argument lists") << QVariant(QVariantList{QVariant(args), QVariant(QStringList{QStringLiteral("-an")}), QVariant(QStringList())});
        QTest::newRow("a list of one argument list") << QVariant(QVariantList{QVariant(args)});
        QTest::newRow("a list of times") << QVariant(QVariantList{QTime(0, 0, 1), QTime(23, 59, 59, 999), QTime()});
        QTest::newRow("a mixed list") << QVariant(QVariantList{QStringLiteral("novs"), QVariant(args), QVariant(), QStringLiteral("100:00:00.000")});
        QTest::newRow("a list of lists") << QVariant(QVariantList{QVariant(QVariantList{1, QStringLiteral("x")}), 2});
        QTest::newRow("a map") << QVariant(QVariantMap{{QStringLiteral("k"), 1}});
        // clang-format on
    }
    void theFileIsWhatQSettingsWrites()
    {
        QFETCH(QVariant, value);
        const QMap<QString, QVariant> values{{QStringLiteral("key"), value},
                                             {QStringLiteral("arguments"), 3},
                                             {QStringLiteral("zz"), QStringLiteral("last")}};
        const QByteArray expected = writtenByQSettings(file(), values);
        QCOMPARE(encoded(values), expected);
    }

    // Random texts of the characters the format treats apart, alone and in
    // lists, against QSettings' own file.
    void randomTextsAreWhatQSettingsWrites()
    {
        QRandomGenerator random(20240501);
        for (int round = 0; round < 200; ++round) {
            QMap<QString, QVariant> values;
            values.insert(QStringLiteral("text"), randomText(random, int(random.bounded(1, 40))));
            QStringList list;
            QVariantList variants;
            for (int i = 0; i < int(random.bounded(0, 5)); ++i) {
                list << randomText(random, int(random.bounded(0, 12)));
                variants << QVariant(QStringList{randomText(random, 6), randomText(random, 3)});
            }
            values.insert(QStringLiteral("list"), list);
            values.insert(QStringLiteral("variants"), variants);
            const QByteArray expected = writtenByQSettings(file(), values);
            const QByteArray mine = encoded(values);
            if (mine != expected)
                QFAIL(qPrintable(QStringLiteral("round %1:\n%2\n%3")
                                     .arg(round)
                                     .arg(QString::fromUtf8(expected.toPercentEncoding(" =,\n")),
                                          QString::fromUtf8(mine.toPercentEncoding(" =,\n")))));
        }
    }

    // Whether a line ends its entry where QSettings' reader ends it: a line
    // that does not takes the line after it into its value. QSettings itself
    // is the judge (is the key of the next line still there?), and every line
    // the encoding writes ends its entry.
    void aLineEndsItsEntryWhereQSettingsEndsIt_data()
    {
        QTest::addColumn<QByteArray>("line");
        // clang-format off
        QTest::newRow("plain") << QByteArray("updateopt=false\n");
        QTest::newRow("a quote left open") << QByteArray("updateopt=\"false\n");
        QTest::newRow("quoted") << QByteArray("list=\"a, b\", c\n");
        QTest::newRow("a trailing backslash") << QByteArray("updateopt=false\\\n");
        QTest::newRow("two trailing backslashes") << QByteArray("path=C:\\\\\n");
        QTest::newRow("three trailing backslashes") << QByteArray("path=C:\\\\\\\n");
        QTest::newRow("an escaped quote") << QByteArray("text=a\\\"b\n");
        QTest::newRow("an escaped quote in quotes") << QByteArray("text=\"a\\\"b\n");
        QTest::newRow("a quote in a comment") << QByteArray("text=a ;\"b\n");
        QTest::newRow("a comment sign in quotes") << QByteArray("text=\"a ;b\n");
        QTest::newRow("a backslash in a comment") << QByteArray("text=a ;b\\\n");
        // clang-format on
    }
    void aLineEndsItsEntryWhereQSettingsEndsIt()
    {
        QFETCH(QByteArray, line);
        // A file of its own: QSettings would serve one it read before.
        const QString path = home.path() + QStringLiteral("/line-%1.conf").arg(QTest::currentDataTag());
        testenv::writeBytes(path, "[General]\n" + line + "zz=1\n");
        const bool nextKept = QSettings(path, QSettings::IniFormat).value(QStringLiteral("zz")) == QStringLiteral("1");
        QCOMPARE(endsItsIniLine(line), nextKept);
        QCOMPARE(settingsFileLines("[General]\n" + line).isEmpty(), !nextKept);
    }
    void encodedLinesEndTheirEntry()
    {
        QRandomGenerator random(20240502);
        for (int round = 0; round < 200; ++round) {
            QByteArray line;
            QVERIFY(encodeSettingsLine(QStringLiteral("text"), randomText(random, int(random.bounded(1, 40))), &line));
            QVERIFY2(endsItsIniLine(line), line.constData());
        }
    }

    // Values that QSettings writes in forms of its own, and keys of groups:
    // the encoding refuses them, and a save of one still reaches the store,
    // checked by reading it back.
    void whatTheEncodingDoesNotCoverIsStillSaved_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        // clang-format off
        QTest::newRow("a byte array") << "bytes" << QVariant(QByteArray("\x00\x01x", 3));
        QTest::newRow("a date and time") << "when" << QVariant(QDateTime(QDate(2024, 5, 1), QTime(12, 30), Qt::UTC));
        QTest::newRow("a text with a null character") << "nul" << QVariant(QString::fromUtf16(u"a\0b", 3));
        QTest::newRow("a key of a group") << "group/key" << QVariant(QStringLiteral("x"));
        // clang-format on
    }
    void whatTheEncodingDoesNotCoverIsStillSaved()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QByteArray line;
        QVERIFY(!encodeSettingsLine(key, value, &line));
        QVERIFY(writeSettings({{QStringLiteral("gpu1"), 2}, {key, value}}));
        const QSettings store(settingsStorePath(), QSettings::IniFormat);
        QCOMPARE(store.value(key), value);
        QCOMPARE(store.value(QStringLiteral("gpu1")).toString(), QStringLiteral("2"));
        // And the next save, of an encoded key, keeps it.
        QVERIFY(writeSetting(QStringLiteral("gpu2"), 5));
        QCOMPARE(QSettings(settingsStorePath(), QSettings::IniFormat).value(key), value);
    }
};

QTEST_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
