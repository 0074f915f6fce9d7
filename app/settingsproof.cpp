#include "app/settingsproof.h"

#include "app/settingsread.h"

#include <QStringList>

namespace {

// ---- values as an INI file gives them back ----

bool isList(const QVariant &v)
{
    const int type = v.metaType().id();
    return type == QMetaType::QVariantList || type == QMetaType::QStringList;
}

// A value in the form an INI store gives it back: plain values (booleans and
// numbers of every width) as the text QSettings writes for them, a list of
// one as its value, an empty list as no value.
QVariant readBackForm(const QVariant &value)
{
    if (isList(value)) {
        const QVariantList list = value.toList();
        if (list.isEmpty())
            return QVariant();
        return list.size() == 1 ? readBackForm(list.first()) : value;
    }
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return value.toString();
    default:
        return value;
    }
}

// ---- the kinds of entry of a list ----

// The kinds of character the encoding treats apart, one bit each; a
// character whose encoding depends on the one before it (a hexadecimal
// digit right after a numeric escape, a 3-byte UTF-8 character right after
// a 2-byte one) is a kind of its own.
enum CharacterKind : quint32 {
    Digit = 1u << 0,
    HexLetter = 1u << 1,
    Letter = 1u << 2,
    Blank = 1u << 3,
    NamedControl = 1u << 4, // \a \b \t \n \v \f \r
    OtherControl = 1u << 5, // written as a numeric escape
    NullCharacter = 1u << 6,
    Quote = 1u << 7,
    Backslash = 1u << 8,
    Separator = 1u << 9, // ',', ';', '=': the value is quoted
    At = 1u << 10,
    Delete = 1u << 11,
    Punctuation = 1u << 12,
    TwoByteUtf8 = 1u << 13,   // U+0080 to U+07FF
    ThreeByteUtf8 = 1u << 14, // the rest of the basic plane
    Surrogate = 1u << 15,
    // Of the text as a whole.
    EmptyText = 1u << 16,
    PaddedText = 1u << 17, // starts or ends with a blank: the value is quoted
    LeadingAt = 1u << 18,  // starts with '@': written as "@@"
    // Of a list held as one entry.
    EmptyList = 1u << 19,
    ListOfOne = 1u << 20,
    LongerList = 1u << 21,
    // Of a character and the one before it.
    HexDigitAfterEscape = 1u << 22, // escaped too, or it would read as part of the escape
    ThreeBytesAfterTwo = 1u << 23,
};

quint32 asciiKind(char16_t ch)
{
    if (ch >= '0' && ch <= '9')
        return Digit;
    if ((ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'))
        return HexLetter;
    if ((ch >= 'g' && ch <= 'z') || (ch >= 'G' && ch <= 'Z'))
        return Letter;
    switch (ch) {
    case ' ': return Blank;
    case '\0': return NullCharacter;
    case '\a':
    case '\b':
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r': return NamedControl;
    case '"': return Quote;
    case '\\': return Backslash;
    case ',':
    case ';':
    case '=': return Separator;
    case '@': return At;
    case 0x7f: return Delete;
    default: return ch < 0x20 ? OtherControl : Punctuation;
    }
}

quint32 characterKind(QChar c)
{
    const char16_t ch = c.unicode();
    if (ch < 0x80)
        return asciiKind(ch);
    if (ch < 0x800)
        return TwoByteUtf8;
    return c.isSurrogate() ? Surrogate : ThreeByteUtf8;
}

// A character written as a numeric escape, after which a hexadecimal digit
// is escaped too (and so is the next one).
bool endsInNumericEscape(quint32 kind)
{
    return kind & (OtherControl | NullCharacter);
}

quint32 kindsOf(const QString &text)
{
    if (text.isEmpty())
        return EmptyText;
    quint32 kinds = 0;
    bool afterEscape = false;
    quint32 previous = 0;
    for (const QChar c : text) {
        const quint32 kind = characterKind(c);
        const bool hexDigit = kind & (Digit | HexLetter);
        if (afterEscape && hexDigit)
            kinds |= HexDigitAfterEscape;
        if (kind == ThreeByteUtf8 && previous == TwoByteUtf8)
            kinds |= ThreeBytesAfterTwo;
        afterEscape = endsInNumericEscape(kind) || (afterEscape && hexDigit);
        previous = kind;
        kinds |= kind;
    }
    if (text.startsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char(' ')))
        kinds |= PaddedText;
    if (text.startsWith(QLatin1Char('@')))
        kinds |= LeadingAt;
    return kinds;
}

// The kind of one entry: its type and the kinds of its characters.
quint64 kindOf(const QVariant &entry)
{
    const int type = entry.metaType().id();
    quint32 kinds = 0;
    if (type == QMetaType::QString) {
        kinds = kindsOf(entry.toString());
    } else if (type == QMetaType::QStringList) {
        const QStringList texts = entry.toStringList();
        kinds = texts.isEmpty() ? EmptyList : texts.size() == 1 ? ListOfOne
                                                                : LongerList;
        for (const QString &text : texts)
            kinds |= kindsOf(text);
    } else if (type == QMetaType::QVariantList) {
        // Lists within lists are rare: each is an entry of its own kind.
        return ~quint64(0);
    } else if (entry.canConvert<QString>()) {
        kinds = kindsOf(entry.toString());
    }
    return (quint64(quint32(type)) << 32) | kinds;
}

// A list as long as this, or shorter, is proved whole.
constexpr qsizetype WholeList = 16;
// At most this many entries of one list are proved.
constexpr qsizetype SampleEntries = 64;

// The entries of a long list that are proved: the first, the last and the
// first of each other kind, in their order.
template<typename List>
List sampleOf(const List &list)
{
    QList<qsizetype> picked{0};
    QSet<quint64> seen{kindOf(QVariant::fromValue(list.first()))};
    const quint64 last = kindOf(QVariant::fromValue(list.last()));
    for (qsizetype i = 1; i + 1 < list.size() && picked.size() + 1 < SampleEntries; ++i) {
        const quint64 kind = kindOf(QVariant::fromValue(list.at(i)));
        if (kind == ~quint64(0) || (!seen.contains(kind) && kind != last)) {
            seen.insert(kind);
            picked << i;
        }
    }
    picked << list.size() - 1;
    List sample;
    for (const qsizetype i : picked)
        sample << list.at(i);
    return sample;
}

// The value whose line is proved for `value`: a sample of a long list, or
// none (an invalid value) when the value is proved whole.
QVariant provedValue(const QVariant &value)
{
    const int type = value.metaType().id();
    if (type == QMetaType::QStringList && value.toStringList().size() > WholeList)
        return sampleOf(value.toStringList());
    if (type == QMetaType::QVariantList && value.toList().size() > WholeList)
        return sampleOf(value.toList());
    return QVariant();
}

// A key of the program's own form that the store does not hold, for the
// line after the `n`-th proved line.
QString guardKey(int n, const QMap<QString, QVariant> &values)
{
    QString key = QStringLiteral("mvtx-proof-%1").arg(n);
    while (values.contains(key))
        key += QLatin1Char('-');
    return key;
}

// The file of samples, and what QSettings is to read of it; false when a
// sample could not be encoded.
bool sampleFile(const QMap<QString, QVariant> &values, const QMap<QString, QByteArray> &lines,
                const QSet<QString> &encoded, const LineEncoder &encode, QByteArray *bytes,
                QMap<QString, QVariant> *expected)
{
    *bytes = "[General]\n";
    QString previous;
    int guards = 0;
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        const QString &key = it.key();
        if (encoded.contains(key)) {
            if (!previous.isNull() && !encoded.contains(previous) && !expected->contains(previous)) {
                *bytes += lines.value(previous);
                expected->insert(previous, values.value(previous));
            }
            const QVariant sample = provedValue(values.value(key));
            QByteArray line = it.value();
            if (sample.isValid() && !encode(key, sample, &line))
                return false;
            *bytes += line;
            expected->insert(key, sample.isValid() ? sample : values.value(key));
            const QString guard = guardKey(guards++, values);
            *bytes += guard.toLatin1() + "=1\n";
            expected->insert(guard, QStringLiteral("1"));
        }
        previous = key;
    }
    return true;
}

} // namespace

bool sameReadBack(const QVariant &a, const QVariant &b)
{
    if (a.metaType() == b.metaType() && a == b)
        return true;
    const QVariant x = readBackForm(a);
    const QVariant y = readBackForm(b);
    if (isList(x) || isList(y)) {
        if (!isList(x) || !isList(y))
            return false;
        const QVariantList left = x.toList();
        const QVariantList right = y.toList();
        if (left.size() != right.size())
            return false;
        for (int i = 0; i < left.size(); ++i) {
            if (!sameReadBack(left.at(i), right.at(i)))
                return false;
        }
        return true;
    }
    if (!x.isValid() || !y.isValid())
        return x.isValid() == y.isValid();
    return x == y;
}

bool readsBackAs(const QMap<QString, QVariant> &read, const QMap<QString, QVariant> &expected)
{
    if (read.size() != expected.size())
        return false;
    for (auto it = read.cbegin(); it != read.cend(); ++it) {
        const auto meant = expected.constFind(it.key());
        if (meant == expected.cend() || !sameReadBack(it.value(), meant.value()))
            return false;
    }
    return true;
}

EncodingProof proveEncodedLines(const QMap<QString, QVariant> &values,
                                const QMap<QString, QByteArray> &lines,
                                const QSet<QString> &encoded, const LineEncoder &encode)
{
    QByteArray bytes;
    QMap<QString, QVariant> expected;
    if (!sampleFile(values, lines, encoded, encode, &bytes, &expected))
        return EncodingProof::NotMade;
    const ParsedSettings read = parseSettingsBytes(bytes);
    if (!read.made)
        return EncodingProof::NotMade;
    return !read.withError && readsBackAs(read.values, expected) ? EncodingProof::Proved
                                                                 : EncodingProof::Refuted;
}
