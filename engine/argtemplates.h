#pragma once
// Text templates of single tool options ("-b:v %1k", "-map %1:%2:%3",
// "scale=%1x%2") and the pieces that fill one template and append it to the
// argument buffer (argbuffer.h): as one argument, split at spaces, onto the
// video filter chain or onto the x265 parameter text. The builders are
// sequences of piece calls and supply only values.
#include <QString>
#include <QStringList>

// ---- filling ----

// Fills %1, %2, ... (one or two digits, as Qt does): the lowest-numbered
// placeholder present takes the first value, the next lowest the second, and
// so on; every occurrence of a number is replaced. Inserted values are never
// scanned again, so a value holding "%1" stays as it is. Placeholders left
// without a value stay in the text.
QString fillTemplate(const QString &tpl, const QStringList &values);
// Decimal, leading "-" when negative, no grouping.
QString templateInt(int value);
// Like printf's "%g" (six significant digits, no trailing zeros).
QString templateDouble(double value);

// x265 parameter values go through ffmpeg's key=value:key=value parser,
// which honours '...' quoting and backslash escapes. Quotes the value so that
// any text, "'", ":", "=", "\" and blanks included, reaches x265 unchanged.
QString x265QuotedValue(const QString &value);
// "pass=N:stats=" + the quoted path of "x265.log" in the folder: the text
// that the first pass carries and the second pass carries with N = 2.
QString x265StatsParam(int passNumber, const QString &folder);

// ---- templates: each returns its filled text ----

QString overwriteOpt();                                 // "-y"
QString inputOpt();                                     // "-i"
QString noAutoRotateOpt();                              // "-noautorotate"
QString videoCodecOpt(const QString &codec);            // "-c:v %1"
QString videoBitrateOpt(int kbps);                      // "-b:v %1k"
QString crfOpt(int crf);                                // "-crf %1"
QString cqOpt(int quantizer);                           // "-cq %1" (NVENC)
QString qpOpt(int quantizer);                           // "-qp %1" (libx264, libx265)
QString qOpt(int quantizer);                            // "-q %1"
QString videoQualityOpt(int quality);                   // "-q:v %1"
QString passOpt(int pass);                              // "-pass %1"
QString passLogFileOpt();                               // "-passlogfile"
QString nullOutputOpt();                                // "-f NULL nul"
QString tuneOpt(const QString &tune);                   // "-tune %1"
QString presetOpt(const QString &preset);               // "-preset %1"
QString profileOpt(const QString &profile);             // "-profile:v %1"
QString levelOpt(const QString &level);                 // "-level:v %1"
QString coderOpt(int coder);                            // "-coder %1"
QString refFramesOpt(int refs);                         // "-refs %1"
QString bFramesOpt(int bframes);                        // "-bf %1"
QString pixelFormatOpt(const QString &pixFmt);          // "-pix_fmt %1"
QString rowMtOpt();                                     // "-row-mt 1"
QString qualityOpt(const QString &speed);               // "-quality %1"
QString hvc1TagOpt();                                   // "-tag:v hvc1"
QString videoBitstreamFilterOpt(const QString &filter); // "-bsf:v %1"
QString frameRateOpt(const QString &rate);              // "-r %1"
QString proResColorMetaOpt(const QString &matrix, const QString &transfer,
                           const QString &primaries);
QString x265ParamsOpt();                             // "-x265-params"
QString videoFilterOpt();                            // "-filter:v"
QString noChaptersOpt();                             // "-map_chapters -1"
QString globalMetaOpt();                             // "-metadata:g"
QString encodingToolMetaOpt(const QString &tool);    // "encoding_tool=%1"
QString y4mOutputOpt();                              // "-c y4m"
QString paramSeparator();                            // ":"
QString noSlowFirstPassParam();                      // "no-slow-firstpass=1"
QString noHighTierParam(int value);                  // "no-high-tier=%1"
QString firstPassStatsParams(const QString &folder); // "pass=1:stats=<quoted folder\x265.log>"
QString hdrOptParams();                              // "hdr-opt=1:repeat-headers=1"
QString masterDisplayParam(const QString &display);  // "master-display=%1"
QString maxCllParam(int maxCll, int maxFall);        // "max-cll=%1,%2"
QString dhdr10InfoParam(const QString &path);        // "dhdr10-info=<quoted path>"
QString colorParams(const QString &matrix, const QString &transfer,
                    const QString &primaries, const QString &range);
QString dolbyVisionRpuParam(const QString &path);                      // "dolby-vision-rpu=<quoted path>"
QString dolbyVisionProfileParam(const QString &profile);               // "dolby-vision-profile=%1"
QString vbvParams(int bufsize, int maxrate);                           // "vbv-bufsize=%1:vbv-maxrate=%2"
QString filterSeparator();                                             // ","
QString deinterlaceFilter();                                           // "yadif"
QString scaleFilter(int width, int height);                            // "scale=%1x%2"
QString scaleFlagsFilter(const QString &scaler);                       // ":flags=%1"
QString cropFilter(int width, int height, int x, int y);               // "crop=%1:%2:%3:%4"
QString transposeFilter(int value);                                    // "transpose=%1"
QString flipFilter(const QString &direction);                          // "%1flip"
QString unsharpFilter(const QString &size, const QString &amount);     // "unsharp=%1:%2"
QString audioCodecOpt(const QString &codec);                           // "-c:a %1"
QString audioTrackCodecOpt(int track, const QString &codec);           // "-c:a:%1 %2"
QString audioBitrateOpt(int track, int kbps);                          // "-b:a:%1 %2k"
QString audioQualityOpt(int track, int quality);                       // "-q:a:%1 %2"
QString audioChannelsOpt(int track, const QString &channels);          // "-ac:a:%1 %2"
QString audioTrackMetaOpt(int track);                                  // "-metadata:s:a:%1"
QString audioTrackFilterOpt(int track);                                // "-filter:a:%1"
QString subtitleCodecOpt(const QString &codec);                        // "-c:s %1"
QString subtitleTrackCodecOpt(int track, const QString &codec);        // "-c:s:%1 %2"
QString subtitleTrackMetaOpt(int track);                               // "-metadata:s:s:%1"
QString titleMetaOpt(const QString &title);                            // "title=%2"
QString handlerNameMetaOpt(const QString &name);                       // "handler_name=%1"
QString languageMetaOpt(const QString &language);                      // "language=%2"
QString mapInputStreamOpt(int input, const QString &type, int stream); // "-map %1:%2:%3"
QString mapOptionalOpt(int input, const QString &type);                // "-map %1:%2?"
QString mapTypeIndexOpt(const QString &type, int index);               // "-map %1:%2"
QString mapAllOfTypeOpt(const QString &type);                          // "-map %1"

// ---- pieces: fill a template and append it to the buffer ----

void addOverwrite();
void addInput(const QString &path); // "-i", then the path as its own argument
void addNoAutoRotate();
void addVideoCodec(const QString &codec);
void addVideoBitrate(int kbps);
void addCrf(int crf);
void addCq(int quantizer);
void addQp(int quantizer);
void addQ(int quantizer);
void addVideoQuality(int quality);
void addPass(int pass);
void addPassLogFile(const QString &prefix); // "-passlogfile", then the prefix
void addNullOutput();
void addTune(const QString &tune);
void addPreset(const QString &preset);
void addProfile(const QString &profile);
void addLevel(const QString &level);
void addCoder(int coder);
void addRefFrames(int refs);
void addBFrames(int bframes);
void addPixelFormat(const QString &pixFmt);
void addRowMt();
void addQuality(const QString &speed);
void addHvc1Tag();
void addVideoBitstreamFilter(const QString &filter);
void addFrameRate(const QString &rate);
void addProResColorMeta(const QString &matrix, const QString &transfer, const QString &primaries);
void addX265ParamsOpt();
void addVideoFilterOpt();
void addNoChapters();
void addGlobalMetaOpt();
void addEncodingToolMeta(const QString &tool);
void addY4mOutput();
void addParamSeparator();
void addNoSlowFirstPass();
void addNoHighTier(int value);
void addFirstPassStats(const QString &folder);
void addHdrOpt();
void addMasterDisplay(const QString &display);
void addMaxCll(int maxCll, int maxFall);
void addDhdr10Info(const QString &path);
void addColorParams(const QString &matrix, const QString &transfer, const QString &primaries,
                    const QString &range);
void addDolbyVisionRpu(const QString &path);
void addDolbyVisionProfile(const QString &profile);
void addVbvParams(int kbps); // bufsize 2 x kbps, maxrate kbps + 2000
void addFilterSeparator();
void addDeinterlace();
void addScale(int width, int height);
void addScaleFlags(const QString &scaler);
void addCrop(int width, int height, int x, int y);
void addTranspose(int value);
void addFlip(const QString &direction);
void addUnsharp(const QString &size, const QString &amount);
void addAudioCodec(const QString &codec);
void addAudioTrackCodec(const QString &codec, int track);
void addAudioBitrate(int kbps, int track);
void addAudioQuality(int quality, int track);
void addAudioChannels(const QString &channels, int track);
void addAudioTrackMetaOpt(int track);
void addAudioTrackFilter(const QString &filter, int track); // "-filter:a:<track>", then the filter
void addSubtitleCodec(const QString &codec);
void addSubtitleTrackCodec(const QString &codec, int track);
void addSubtitleTrackMetaOpt(int track);
void addTitleMeta(const QString &title);
void addHandlerNameMeta(const QString &name);
void addLanguageMeta(const QString &language);
void addMapInputStream(const QString &type, int input, int stream);
void addMapOptional(const QString &type, int input);
void addMapTypeIndex(const QString &type, int index);
void addMapAllOfType(const QString &type);

// The program's own encoding-tool text, "Morvantix v" + version.
QString encodingToolName();
