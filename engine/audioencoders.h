#pragma once
// The audio encoders of the form's encoder list (AudioEncoderDD), one row
// each, in the list's order: a position of the list (AudioEncoderIndex in
// engine/joboptions.h) is the row's. A row is all the program knows of an
// encoder: the item the list shows, the encoder ffmpeg runs and the options
// it needs to open, the codec the container tables know it by, its rate
// setting, the downmix layouts it takes and what it needs without a downmix.
// The track queue, the container check of "Add job", the argument builder
// and the Audio tab's slot read it here; tst_audioencoders holds every row
// to the form's list and to the real ffmpeg.
#include <QString>

// How a track's rate is given to the encoder.
enum class AudioRate {
    Bitrate, // "-b:a", the bitrate box (kbit/s)
    Quality, // "-q:a", the quality box
};

struct AudioEncoder
{
    const char *item;    // the item's text in the form's list ("Vorbis")
    const char *encoder; // ffmpeg's encoder ("libvorbis")
    // Further options the encoder needs to open, after its name ("-strict -2"
    // for one that ffmpeg marks experimental); empty for none.
    const char *options;
    // The codec's number in the container tables of queue/compat.h: the
    // number a copied stream of the same codec has (audioCodecNumber).
    int codecNumber;
    AudioRate rate;
    // The downmix layouts it opens with, in ffmpeg's names and the order the
    // messages name them ("mono stereo 5.1").
    const char *layouts;
    // Without a downmix: the filter that turns the source's layout into one
    // the encoder takes; null when it takes every layout.
    QString (*layoutFilter)();
    // Its bit rate is moved into the range the DTS encoder opens with
    // (dtsBitrateRange in engine/encoderlimits.h).
    bool dtsBitrates;

    // The codec text a queued track keeps and "-c:a" takes: the encoder and
    // its options ("dts -strict -2", "libvorbis").
    QString codecText() const;
    // Whether it opens with `channels` channels (a downmix's count: 1, 2, 6).
    bool takesChannels(int channels) const;
    // Its layouts for a message: "mono or stereo", "stereo, 5.0 or 5.1".
    QString layoutsText() const;
};

// The number of rows: the items of the form's list.
int audioEncoderCount();
// The row at a position of the list; null outside the list.
const AudioEncoder *audioEncoderAt(int position);
// The row of an item's text ("Vorbis"); null for a text no row has.
const AudioEncoder *audioEncoderOfItem(const QString &itemText);
// The row of a queued track's codec text ("dts -strict -2"), by the encoder
// it names first; null for any other ("copy").
const AudioEncoder *audioEncoderOfCodec(const QString &codecText);
// The channel count of a layout in ffmpeg's name: "mono" 1, "stereo" 2,
// "5.1" 6, "5.0" 5; 0 for another name.
int layoutChannels(const QString &layout);
