#pragma once
// The proof that QSettings reads the lines this program encodes for the
// store (app/settingsfile.h) as the values they were encoded from, made at
// the first save of a run before the new copy replaces the store. It reads
// through QSettings a file of samples: for each encoded key a line of the
// same key whose value holds one entry of every kind its value has (all of
// a short list or of a plain value; of a long list its first and last
// entries and one of each kind of entry: type and the kinds of characters
// the encoding treats apart, a character whose encoding depends on the one
// before it counting as a kind of its own), each followed by a line of its own (an entry
// left open would take it in), and before each the line that stands before
// it in the new file when that line was kept from the old one (a kept line
// left open would take the encoded one in). Its cost is bounded by the
// kinds of entry, not by the length of the queue.
#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>

enum class EncodingProof {
    Proved,
    Refuted,
    NotMade, // no file of samples could be read (no scratch copy could be made)
};

using LineEncoder = std::function<bool(const QString &, const QVariant &, QByteArray *)>;

// `lines` are the new file's lines (key -> line, in the file's order), those
// of `encoded` made by `encode` from `values`, the others kept from the old
// file (`values` holds what QSettings read of them).
EncodingProof proveEncodedLines(const QMap<QString, QVariant> &values,
                                const QMap<QString, QByteArray> &lines,
                                const QSet<QString> &encoded, const LineEncoder &encode);

// Whether two values read back from an INI file alike: the one normal form
// of a stored value (plain values, booleans and numbers of every width, as
// the text QSettings writes for them; a list of one as its value; an empty
// list as no value), for the proof and for whether a store already holds a
// value.
bool sameReadBack(const QVariant &a, const QVariant &b);

// Whether `read` (what QSettings read of a file) holds exactly the keys of
// `expected` with their values, in the form an INI file gives values back
// (sameReadBack).
bool readsBackAs(const QMap<QString, QVariant> &read, const QMap<QString, QVariant> &expected);
