/*
 * Keeps the command line being built in three globals; the filter chain and x265 text reach the
 * argument list only through their own append calls, which leave both texts in place.
 */
#include "engine/argbuffer.h"

namespace ArgBuffer {
QStringList args;
QString filterChain;
QString x265Params;
} // namespace ArgBuffer

void clearArgs()
{
    ArgBuffer::args.clear();
    ArgBuffer::filterChain.clear();
    ArgBuffer::x265Params.clear();
}

void addArg(const QString &text)
{
    ArgBuffer::args.append(text);
}

QStringList args()
{
    return ArgBuffer::args;
}

void addFilterChain()
{
    ArgBuffer::args.append(ArgBuffer::filterChain);
}

void addX265ParamString()
{
    ArgBuffer::args.append(ArgBuffer::x265Params);
}

void addSplitArgs(const QString &text)
{
    // Two spaces in a row make an empty argument: "-a  b" gives "-a", "" and "b".
    ArgBuffer::args.append(text.split(QLatin1Char(' '), Qt::KeepEmptyParts));
}

void addToFilterChain(const QString &text)
{
    ArgBuffer::filterChain.append(text);
}

void addToX265Params(const QString &text)
{
    ArgBuffer::x265Params.append(text);
}
