#include "queue/compat.h"

#include "engine/audioencoders.h"

#include <QStringList>

namespace {

bool containsAny(const QString &text, const QStringList &parts)
{
    for (const QString &part : parts) {
        if (text.contains(part))
            return true;
    }
    return false;
}

// Containers that can hold each video codec, by codec number.
const QStringList &videoContainers(int codecNumber)
{
    static const QList<QStringList> table = {
        {".mp4", ".mkv", ".mov", ".ts", ".avi", ".asf", ".flv", ".3gp"}, // AVC
        {".mp4", ".mkv", ".mov", ".ts"},                                 // HEVC
        {".mkv", ".mov", ".avi"},                                        // ProRes
        {".mkv", ".ogv"},                                                // Theora
        {".mp4", ".mkv", ".avi", ".asf", ".webm"},                       // VP9, AV1, VP8
        {".mp4", ".mkv", ".mov", ".avi"},                                // VC1
        {".mp4", ".mkv", ".ts", ".avi", ".asf"},                         // MPEG2
        {".mp4", ".mov", ".avi", ".asf"},                                // MPEG4
        {".mkv"},                                                        // HuffYUV
    };
    return table.at(codecNumber);
}

// Containers that can hold each audio codec, copied or encoded. Left out
// too are the cells whose muxer turns the codec down although the container
// family seems to hold it (ALAC in .ts, WMA in .mp4 and .mov, PCM in .mp4,
// TrueHD in .mov, .avi and .asf): ffmpeg fails there only when it writes the
// header, after the whole video encode, or writes a stream that plays
// nothing.
const QStringList &audioContainers(int codecNumber)
{
    static const QList<QStringList> table = {
        {".mp4", ".mkv", ".mov", ".ts", ".avi", ".asf", ".flv", ".3gp"}, // AAC
        {".mp4", ".mkv", ".mov", ".ts", ".avi", ".asf", ".flv"},         // MP3
        {".mp4", ".mkv", ".mov", ".ts", ".avi", ".asf"},                 // AC3
        {".mkv", ".avi", ".asf", ".ogv"},                                // FLAC
        {".mp4", ".mkv", ".avi", ".asf", ".ogv", ".webm"},               // Vorbis
        {".mp4", ".mkv", ".ts", ".ogv", ".webm"},                        // Opus
        {".mp4", ".mkv", ".mov", ".asf"},                                // EAC3
        {".mp4", ".mkv"},                                                // ALAC
        {".mkv"},                                                        // WMA
        {".mkv", ".mov"},                                                // PCM
        {".mkv", ".avi", ".asf"},                                        // MP2
        {".mkv", ".mov", ".avi", ".asf"},                                // DTS
        {".mp4", ".mkv", ".ts"},                                         // TrueHD
    };
    return table.at(codecNumber);
}

constexpr int videoCodecCount = 9;
constexpr int audioCodecCount = 13;

} // namespace

bool isNonEmpty(QString text)
{
    return !text.isEmpty();
}

int videoCodecNumber(QString codecText)
{
    // clang-format off
    static const QList<QStringList> tests = {
        {"AVC"}, {"HEVC"}, {"ProRes"}, {"Theora"}, {"VP9", "AV1", "VP8"},
        {"VC1"}, {"MPEG2"}, {"MPEG4"}, {"HuffYUV"},
    };
    // clang-format on
    for (int i = 0; i < tests.size(); ++i) {
        if (containsAny(codecText, tests.at(i)))
            return i;
    }
    return -1;
}

int audioCodecNumber(QString codecText)
{
    // clang-format off
    static const QStringList tests = {
        "AAC", "MP3", "AC3", "FLAC", "Vorbis", "Opus", "EAC3",
        "ALAC", "WMA", "PCM", "MP2", "DTS", "TrueHD",
    };
    // clang-format on
    for (int i = 0; i < tests.size(); ++i) {
        if (i == 2 && codecText.contains(QLatin1String("EAC3")))
            continue; // "EAC3" holds "AC3" but is its own row
        if (codecText.contains(tests.at(i)))
            return i;
    }
    return -1;
}

int audioEncoderNumber(QString itemText)
{
    const AudioEncoder *encoder = audioEncoderOfItem(itemText);
    return encoder ? encoder->codecNumber : -1;
}

bool videoCodecFitsContainer(int codecNumber, QString container)
{
    if (codecNumber < 0 || codecNumber >= videoCodecCount)
        return false;
    return containsAny(container, videoContainers(codecNumber));
}

bool audioCodecFitsContainer(int codecNumber, QString container)
{
    if (codecNumber < 0 || codecNumber >= audioCodecCount)
        return false;
    return containsAny(container, audioContainers(codecNumber));
}

QString containerChoices(QStringList names)
{
    const QString last = names.takeLast();
    return names.isEmpty() ? last : names.join(QLatin1String(", ")) + QLatin1String(" or ") + last;
}

QString audioContainerAdvice(int codecNumber, QString container, const QStringList &offered,
                             const QStringList &holdingTheRest)
{
    if (codecNumber < 0 || codecNumber >= audioCodecCount
        || audioCodecFitsContainer(codecNumber, container))
        return {};
    const QString encode = QStringLiteral("encode the track to a codec that %1 holds.").arg(container);
    bool offeredForCodec = false;
    QStringList choices;
    for (const QString &fitting : audioContainers(codecNumber)) {
        if (!offered.contains(fitting))
            continue;
        offeredForCodec = true;
        if (holdingTheRest.contains(fitting))
            choices << fitting;
    }
    if (!offeredForCodec)
        return QStringLiteral("Encode the track to a codec that %1 holds.").arg(container);
    if (choices.isEmpty())
        return QStringLiteral("No output container holds this track together with the video and "
                              "the other tracks of this job: ")
               + encode;
    return QStringLiteral("Choose the %1 output container for this track, or ").arg(containerChoices(choices))
           + encode;
}

bool subtitleCodecFitsContainer(QString codecText, QString container)
{
    QStringList fits;
    if (containsAny(codecText, {"SRT", "srt"}))
        fits << ".mkv";
    if (codecText.contains(QLatin1String("WebVTT")))
        fits << ".mkv"
             << ".webm";
    if (containsAny(codecText, {"ASS", "ssa"}))
        fits << ".mkv";
    if (codecText.contains(QLatin1String("TXTT")))
        fits << ".mp4"
             << ".mov"
             << ".3gp";
    return containsAny(container, fits);
}
