/*
 * Keeps the fixed table of audio encoders and finds its rows by list position, item text or codec
 * text. The lookups return pointers into that constant table, so a caller never frees them and has
 * to check for null. The text codecText builds is one audioEncoderOfCodec can take apart again,
 * which relies on encoder names that are unique and hold no space. The layouts column is a single
 * string, split anew for the channel check and for the message text.
 */
#include "engine/audioencoders.h"

#include "engine/encoderlimits.h"
#include "engine/joboptions.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <iterator>

namespace {

// One row per item of the form's list, in its order. A new encoder is a row
// here and its item at the same place of AudioEncoderDD in
// forms/morvantixmv.ui.
// clang-format off
constexpr AudioEncoder kEncoders[] = {
    // item     encoder       options       codec  rate                 layouts           no downmix         DTS rates
    {"AAC",    "aac",        "",           0,     AudioRate::Bitrate,  "mono stereo 5.1", nullptr,           false},
    {"MP3",    "libmp3lame", "",           1,     AudioRate::Bitrate,  "mono stereo",     nullptr,           false},
    {"AC3",    "ac3",        "",           2,     AudioRate::Bitrate,  "mono stereo 5.1", nullptr,           false},
    {"FLAC",   "flac",       "",           3,     AudioRate::Bitrate,  "mono stereo 5.1", nullptr,           false},
    {"Vorbis", "libvorbis",  "",           4,     AudioRate::Quality,  "mono stereo 5.1", nullptr,           false},
    {"Opus",   "libopus",    "",           5,     AudioRate::Bitrate,  "mono stereo 5.1", &opusLayoutFilter, false},
    {"DTS",    "dts",        "-strict -2", 11,    AudioRate::Bitrate,  "mono stereo 5.1", nullptr,           true},
    {"TrueHD", "truehd",     "-strict -2", 12,    AudioRate::Bitrate,  "stereo 5.0 5.1",  nullptr,           false},
};
// clang-format on

constexpr int kEncoderCount = int(std::size(kEncoders));

// Constexpr, so that the assertions below compare the texts while compiling. The recursion ends at
// the first difference or at a shared terminator, so it never reads past the shorter text: "AAC"
// and "AC3" part at the second character.
constexpr bool sameText(const char *a, const char *b)
{
    return *a == *b && (*a == '\0' || sameText(a + 1, b + 1));
}

// The positions the code names are the rows of those items.
static_assert(sameText(kEncoders[AudioEncoderIndex::Aac].item, "AAC"));
static_assert(sameText(kEncoders[AudioEncoderIndex::Mp3].item, "MP3"));
static_assert(sameText(kEncoders[AudioEncoderIndex::Ac3].item, "AC3"));
static_assert(sameText(kEncoders[AudioEncoderIndex::Flac].item, "FLAC"));
static_assert(sameText(kEncoders[AudioEncoderIndex::Vorbis].item, "Vorbis"));
static_assert(sameText(kEncoders[AudioEncoderIndex::Opus].item, "Opus"));
static_assert(sameText(kEncoders[AudioEncoderIndex::Dts].item, "DTS"));
static_assert(sameText(kEncoders[AudioEncoderIndex::TrueHd].item, "TrueHD"));

QStringList layoutNames(const AudioEncoder &e)
{
    return QString::fromLatin1(e.layouts).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

QString AudioEncoder::codecText() const
{
    const QString name = QString::fromLatin1(encoder);
    // The test reads the first character, so a row without options must hold an empty string and
    // not a null pointer.
    return *options ? name + QLatin1Char(' ') + QLatin1String(options) : name;
}

bool AudioEncoder::takesChannels(int channels) const
{
    const QStringList names = layoutNames(*this);
    // A layout counts by its number of channels: "stereo 5.0 5.1" takes 2, 5 and 6 but refuses 1.
    return std::any_of(names.cbegin(), names.cend(),
                       [channels](const QString &name) { return layoutChannels(name) == channels; });
}

QString AudioEncoder::layoutsText() const
{
    QStringList names = layoutNames(*this);
    // Needs at least one layout in the row, as takeLast must not run on an empty list.
    const QString last = names.takeLast();
    return names.isEmpty() ? last : names.join(QLatin1String(", ")) + QLatin1String(" or ") + last;
}

int audioEncoderCount()
{
    return kEncoderCount;
}

const AudioEncoder *audioEncoderAt(int position)
{
    // Valid positions run from 0 to kEncoderCount - 1; a negative one, as for a list without a
    // selection, gives null.
    return position >= 0 && position < kEncoderCount ? &kEncoders[position] : nullptr;
}

const AudioEncoder *audioEncoderOfItem(const QString &itemText)
{
    for (const AudioEncoder &e : kEncoders) {
        if (itemText == QLatin1String(e.item))
            return &e;
    }
    return nullptr;
}

const AudioEncoder *audioEncoderOfCodec(const QString &codecText)
{
    // Cuts at the first space, so "copy -strict -2" is looked up as "copy", which no row has.
    const QString name = codecText.section(QLatin1Char(' '), 0, 0);
    for (const AudioEncoder &e : kEncoders) {
        if (name == QLatin1String(e.encoder))
            return &e;
    }
    return nullptr;
}

int layoutChannels(const QString &layout)
{
    if (layout == QLatin1String("mono"))
        return 1;
    if (layout == QLatin1String("stereo"))
        return 2;
    // Anchored and limited to one digit on each side: "7.1" gives 7 + 1 = 8, while "5.1(side)"
    // does not match and gives 0.
    static const QRegularExpression surround(QStringLiteral("^(\\d)\\.(\\d)$"));
    const QRegularExpressionMatch m = surround.match(layout);
    return m.hasMatch() ? m.captured(1).toInt() + m.captured(2).toInt() : 0;
}
