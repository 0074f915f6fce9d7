#pragma once
// The settings store's file as bytes, in the INI format that QSettings reads
// and writes for it: a checked write knows every byte it means the disk to
// hold, and compares what the disk gives back with them instead of parsing
// the file again. The encoding is QSettings' own for the values the program
// stores (texts, numbers, booleans, lists of them, and every other value as
// QSettings streams it); for what it does not cover (a key of a group, a
// text holding a null character, a byte array, a date, a point, ...) it
// says so, and QSettings then writes that store itself.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>

// The line QSettings writes for `key` and `value` in the [General] section
// of a new file, its line break included. False when the encoding does not
// cover the key or the value.
bool encodeSettingsLine(const QString &key, const QVariant &value, QByteArray *line);

// Whether the file can hold `value` at all: false for a text that holds a
// lone UTF-16 surrogate, alone, in a text list, or as an entry of a list of
// more than one value (written as text, it has no UTF-8 form: no encoding,
// QSettings' own neither, reads back as it). Every other value is written
// in a form that reads back as it (a list of one value, or a list within a
// list, is streamed and keeps its texts as they are).
bool settingsFileCanHold(const QVariant &value);

// The whole file of keys whose lines are `lines` (key -> encodeSettingsLine),
// in the order QSettings writes them: by key, after a "[General]" line; an
// empty file for no keys.
QByteArray settingsFileBytes(const QMap<QString, QByteArray> &lines);

// Whether QSettings' reader ends the entry of `line` (one line, its final
// line break included) at that line break: no quote left open (an unescaped
// '"' of its own outside a comment) and no escaped line break (a backslash
// that escapes it). A line that does not would take the line written after
// it into its value.
bool endsItsIniLine(const QByteArray &line);

// The lines of a file in exactly the form settingsFileBytes writes ("[General]"
// and then one line per key of the program's own form, by key, each ending in
// a line break and ending its entry there, endsItsIniLine), so that
// settingsFileBytes gives `bytes` back; an empty map for a file of any other
// form. A save keeps these lines of the keys it does not change, byte for
// byte, instead of encoding them again: each of them can stand before any
// other line.
QMap<QString, QByteArray> settingsFileLines(const QByteArray &bytes);
