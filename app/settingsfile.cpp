#include "app/settingsfile.h"

#include <QDataStream>
#include <QIODevice>
#include <QStringList>
#include <QVariantList>

#include <algorithm>
#include <type_traits>

namespace {

bool isHexDigit(uint ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

void appendHexEscape(QByteArray &out, uint ch)
{
    out += "\\x";
    out += QByteArray::number(ch, 16);
}

void appendUtf8(QByteArray &out, uint code)
{
    if (code < 0x800) {
        out += char(0xc0 | (code >> 6));
    } else if (code < 0x10000) {
        out += char(0xe0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3f));
    } else {
        out += char(0xf0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3f));
        out += char(0x80 | ((code >> 6) & 0x3f));
    }
    out += char(0x80 | (code & 0x3f));
}

// The escape of a control character or of a character the format escapes
// ('"', '\\'); false for any other character. `escapeNextIfDigit` is set
// after a numeric escape, whose next hexadecimal digit would read as part
// of it.
bool appendControlEscape(uint ch, QByteArray &out, bool *escapeNextIfDigit)
{
    static const char *const named[] = {"\\0", nullptr, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, "\\a", "\\b", "\\t", "\\n", "\\v",
                                        "\\f", "\\r"};
    if (ch < sizeof named / sizeof *named && named[ch]) {
        out += named[ch];
        *escapeNextIfDigit = ch == '\0';
        return true;
    }
    if (ch == '"' || ch == '\\') {
        out += '\\';
        out += char(ch);
        return true;
    }
    return false;
}

// A character outside ASCII in UTF-8 (the surrogate pair at units[*i] as
// one); false for a lone surrogate, which has no UTF-8 form.
template<typename Unit>
bool appendNonAscii(const Unit *units, qsizetype count, qsizetype *i, QByteArray &out)
{
    const uint ch = uint(std::make_unsigned_t<Unit>(units[*i]));
    if (QChar::isHighSurrogate(char32_t(ch))) {
        if (*i + 1 >= count || !QChar::isLowSurrogate(char32_t(units[*i + 1])))
            return false;
        appendUtf8(out, QChar::surrogateToUcs4(char16_t(ch), char16_t(units[*i + 1])));
        ++*i;
        return true;
    }
    if (QChar::isLowSurrogate(char32_t(ch)))
        return false;
    appendUtf8(out, ch);
    return true;
}

// One character of a value at units[*i]; false for a lone surrogate.
template<typename Unit>
bool appendCharacter(const Unit *units, qsizetype count, qsizetype *i, bool utf8, QByteArray &out,
                     bool *escapeNextIfDigit)
{
    const uint ch = uint(std::make_unsigned_t<Unit>(units[*i]));
    if (*escapeNextIfDigit && isHexDigit(ch)) {
        appendHexEscape(out, ch);
        return true;
    }
    *escapeNextIfDigit = false;
    if (appendControlEscape(ch, out, escapeNextIfDigit))
        return true;
    if (ch <= 0x1f || (ch >= 0x7f && !utf8)) {
        appendHexEscape(out, ch);
        *escapeNextIfDigit = true;
    } else if (ch < 0x80) {
        out += char(ch);
    } else {
        return appendNonAscii(units, count, i, out);
    }
    return true;
}

// Quotes the value written from `start` on when it holds a separator or
// starts or ends with a blank.
void quoteIfNeeded(QByteArray &out, qsizetype start, bool separator)
{
    if (separator
        || (start < out.size() && (out.at(start) == ' ' || out.at(out.size() - 1) == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

// One value as the file holds it: the escapes of the INI format, the
// characters outside ASCII in UTF-8 (`utf8`) or, in a streamed value, as
// escapes; quoted when it holds a separator or starts or ends with a blank.
// False for a lone surrogate, which has no UTF-8 form.
template<typename Unit>
bool appendEscaped(const Unit *units, qsizetype count, bool utf8, QByteArray &out)
{
    const qsizetype start = out.size();
    bool separator = false;
    bool escapeNextIfDigit = false;
    for (qsizetype i = 0; i < count; ++i) {
        const uint ch = uint(std::make_unsigned_t<Unit>(units[i]));
        separator = separator || ch == ';' || ch == ',' || ch == '=';
        if (!appendCharacter(units, count, &i, utf8, out, &escapeNextIfDigit))
            return false;
    }
    quoteIfNeeded(out, start, separator);
    return true;
}

bool appendText(const QString &text, QByteArray &out)
{
    return appendEscaped(text.utf16(), text.size(), true, out);
}

// One value (a list's entry, or a lone value) in its text form and escaped.
bool appendValue(const QVariant &value, QByteArray &out)
{
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
        out += "@Invalid()";
        return true;
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
    case QMetaType::Double: {
        QString text = value.toString();
        // Releases of Qt differ in how they write a null character.
        if (text.contains(QChar::Null))
            return false;
        if (text.startsWith(QLatin1Char('@')))
            text.prepend(QLatin1Char('@'));
        return appendText(text, out);
    }
    // Values that QSettings writes in forms of their own, some of which
    // differ between its releases.
    case QMetaType::QByteArray:
    case QMetaType::QRect:
    case QMetaType::QSize:
    case QMetaType::QPoint:
    case QMetaType::QDateTime:
    case QMetaType::Float:
    case QMetaType::QKeySequence:
        return false;
    default: {
        QByteArray streamed;
        {
            QDataStream stream(&streamed, QIODevice::WriteOnly);
            stream.setVersion(QDataStream::Qt_4_0);
            stream << value;
            if (stream.status() != QDataStream::Ok)
                return false;
        }
        const QByteArray text = "@Variant(" + streamed + ')';
        return appendEscaped(text.constData(), text.size(), false, out);
    }
    }
}

// Keys of the program's own form only: letters, digits, "_", "-" and "."
// (which the format writes as they are).
bool plainKey(const QString &key)
{
    if (key.isEmpty())
        return false;
    for (const QChar c : key) {
        const char16_t ch = c.unicode();
        const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')
                           || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-' || ch == '.';
        if (!plain)
            return false;
    }
    return true;
}

} // namespace

bool encodeSettingsLine(const QString &key, const QVariant &value, QByteArray *line)
{
    if (!plainKey(key))
        return false;
    QByteArray out = key.toLatin1();
    out += '=';
    // A list of texts is written as a list, so is any other list but one
    // of one value, which is written as that value is; an empty list as
    // "@Invalid()".
    const int type = value.metaType().id();
    if (type == QMetaType::QStringList
        || (type == QMetaType::QVariantList && value.toList().size() != 1)) {
        const QVariantList list = value.toList();
        if (list.isEmpty())
            out += "@Invalid()";
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i != 0)
                out += ", ";
            if (!appendValue(list.at(i), out))
                return false;
        }
    } else if (!appendValue(value, out)) {
        return false;
    }
    out += '\n';
    *line = out;
    return true;
}

namespace {
bool holdsLoneSurrogate(const QString &text)
{
    // Most texts hold no surrogate at all: that is asked first, in one pass
    // over the units.
    const ushort *units = text.utf16();
    if (std::none_of(units, units + text.size(), [](ushort unit) { return (unit & 0xf800) == 0xd800; }))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

// A value written as text (not streamed).
bool textCanBeHeld(const QVariant &value)
{
    return value.metaType().id() != QMetaType::QString || !holdsLoneSurrogate(value.toString());
}
} // namespace

bool settingsFileCanHold(const QVariant &value)
{
    const int type = value.metaType().id();
    if (type == QMetaType::QStringList) {
        const QStringList texts = value.toStringList();
        return std::none_of(texts.cbegin(), texts.cend(), holdsLoneSurrogate);
    }
    if (type == QMetaType::QVariantList) {
        // A list of one is streamed whole, as is every entry of a longer
        // one but a text or a number.
        const QVariantList list = value.toList();
        return list.size() == 1 || std::all_of(list.cbegin(), list.cend(), textCanBeHeld);
    }
    return textCanBeHeld(value);
}

QByteArray settingsFileBytes(const QMap<QString, QByteArray> &lines)
{
    if (lines.isEmpty())
        return QByteArray();
    qsizetype size = 10;
    for (const QByteArray &line : lines)
        size += line.size();
    QByteArray bytes;
    bytes.reserve(size);
    bytes += "[General]\n";
    for (const QByteArray &line : lines)
        bytes += line;
    return bytes;
}

bool endsItsIniLine(const QByteArray &line)
{
    // As QSettings' reader scans an entry: a backslash takes the character
    // after it, a quote opens or closes a quoted part, and a ';' outside
    // one starts a comment that ends with the line.
    bool quoted = false;
    const qsizetype end = line.size() - 1;
    if (end < 0 || line.at(end) != '\n')
        return false;
    for (qsizetype i = 0; i < end; ++i) {
        const char ch = line.at(i);
        if (ch == '\\') {
            if (++i == end)
                return false;
        } else if (ch == '"') {
            quoted = !quoted;
        } else if (ch == ';' && !quoted) {
            return true;
        } else if (ch == '\n' || ch == '\r') {
            return false;
        }
    }
    return !quoted;
}

namespace {
// The key a line of the program's own form defines ("key=..."), or an empty
// text.
QString keyOfLine(const QByteArray &line)
{
    const qsizetype equals = line.indexOf('=');
    if (equals <= 0)
        return QString();
    const QString key = QString::fromLatin1(line.left(equals));
    return plainKey(key) ? key : QString();
}
} // namespace

QMap<QString, QByteArray> settingsFileLines(const QByteArray &bytes)
{
    QMap<QString, QByteArray> lines;
    const QByteArray header = "[General]\n";
    if (!bytes.startsWith(header) || !bytes.endsWith('\n') || bytes.contains('\r'))
        return {};
    qsizetype at = header.size();
    QString previous;
    while (at < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', at) + 1;
        const QByteArray line = bytes.mid(at, end - at);
        const QString key = keyOfLine(line);
        // By key, each once, as the map lays them out again.
        if (key.isEmpty() || (!previous.isNull() && !(previous < key)) || !endsItsIniLine(line))
            return {};
        lines.insert(key, line);
        previous = key;
        at = end;
    }
    return lines;
}
