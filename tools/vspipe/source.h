#pragma once
// The source filter's indexing (the stand-in of LWLibavSource's index file)
// and the rendering of a clip to YUV4MPEG2 with the real ffmpeg.
#include "clip.h"

#include <string>

namespace standin {

// Indexes the first video stream of sourcePath, or reads the index back
// from cachePath when it was made for the same file (same path, size and
// modification time). An empty cachePath indexes without a cache file.
// While indexing, progress lines "Creating lwi index file N%" go to standard
// error. Returns false with *error set when the source cannot be indexed.
bool indexSource(const std::string &sourcePath, const std::string &cachePath,
                 vsscript::SourceIndex *index, std::string *error);

// Renders the clip as a YUV4MPEG2 stream to outPath ("-" for standard
// output) with ffmpeg, ending after stopAfterFrames frames when that is not
// negative. Returns ffmpeg's exit code (128 + signal when it was killed).
int renderClip(const vsscript::Clip &clip, const std::string &outPath, long long stopAfterFrames);

} // namespace standin
