#pragma once
// The one argument buffer that every command-line builder fills. A builder
// empties it, appends the pieces of argtemplates.h and hands out a copy of
// the list; a copy handed out earlier is never touched by later builds.
// GUI thread only.
#include <QString>
#include <QStringList>

namespace ArgBuffer {
extern QStringList args;    // the argument list being built, one element per argument
extern QString filterChain; // video filters and their "," separators, as text
extern QString x265Params;  // x265 parameters and their ":" separators, as text
} // namespace ArgBuffer

// Empties the list, the filter chain and the x265 parameter text.
void clearArgs();
// Appends the text as one argument, unchanged.
void addArg(const QString &text);
// A copy of the argument list.
QStringList args();
// Appends the whole filter chain as one argument (also when it is empty).
void addFilterChain();
// Appends the whole x265 parameter text as one argument (also when it is empty).
void addX265ParamString();

// The other three ways of appending a filled template.
// Split at every single space, empty parts kept, each part one argument.
void addSplitArgs(const QString &text);
// Appended to the end of the filter chain / x265 parameter text, nothing in between.
void addToFilterChain(const QString &text);
void addToX265Params(const QString &text);
