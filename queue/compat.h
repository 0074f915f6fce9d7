#pragma once
// Which codecs each output container can hold: fixed tables behind small pure
// functions, used by job creation before a job is added. A container (".mp4",
// ".mkv", ...) fits a row when its text contains one of the row's extensions.
#include <QString>
#include <QStringList>

// True when the text has at least one character (blanks count).
bool isNonEmpty(QString text);

// Video codec numbers: 0 AVC, 1 HEVC, 2 ProRes, 3 Theora, 4 VP9/AV1/VP8,
// 5 VC1, 6 MPEG2, 7 MPEG4, 8 HuffYUV. -1 when the probed codec text passes
// no test (such a stream cannot be muxed).
int videoCodecNumber(QString codecText);
// Audio codec numbers: 0 AAC, 1 MP3, 2 AC3, 3 FLAC, 4 Vorbis, 5 Opus, 6 EAC3,
// 7 ALAC, 8 WMA, 9 PCM, 10 MP2, 11 DTS, 12 TrueHD. -1 when none matches.
int audioCodecNumber(QString codecText);
// The number of the codec that an item of the audio encoder list names, as
// its row in the encoder table says (engine/audioencoders.h: "AAC" 0, "MP3"
// 1, "AC3" 2, "FLAC" 3, "Vorbis" 4, "Opus" 5, "DTS" 11, "TrueHD" 12); -1 for
// any other text.
int audioEncoderNumber(QString itemText);

// Container names (at least one) as a box lists them: ".mp4", ".mp4 or .mkv",
// ".mp4, .mkv or .mov".
QString containerChoices(QStringList names);

// False for a number outside the table.
bool videoCodecFitsContainer(int codecNumber, QString container);
bool audioCodecFitsContainer(int codecNumber, QString container);
// For a cell the table refuses (FLAC in .mp4, E-AC-3 in .ts, and the cells
// that ffmpeg's muxer refuses although they might be expected to work: PCM
// in .mp4, TrueHD in .mov, ...): the sentence that says which containers to
// choose instead, or to encode the track. `offered` are the containers of
// the chosen video encoder's list, `holdingTheRest` those of them that hold
// everything else of the job too (the video it copies, its other tracks).
// It names the containers of both lists that take the codec, in the
// codec's row order, and the encoding as the other way out; where `offered`
// has some that take the codec but none of them holds the rest, it says so
// and gives the encoding alone; where `offered` has none, only the
// encoding. Empty for a cell that fits and for a number outside the table.
QString audioContainerAdvice(int codecNumber, QString container, const QStringList &offered,
                             const QStringList &holdingTheRest);
// Subtitle formats are matched by text: "SRT"/"srt" and "ASS"/"ssa" fit .mkv,
// "WebVTT" fits .mkv and .webm, "TXTT" fits .mp4, .mov and .3gp.
bool subtitleCodecFitsContainer(QString codecText, QString container);
