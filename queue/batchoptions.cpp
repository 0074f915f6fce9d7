#include "queue/batchoptions.h"

#include "engine/stores.h"
#include "engine/vpyscript.h"

#include <algorithm>

namespace {

// The largest frame that the upscaling filters make, as the Upscaling
// boxes are cut to it.
constexpr int kMaxUpscaledWidth = 8192;
constexpr int kMaxUpscaledHeight = 4352;

} // namespace

// The Upscaling boxes follow the single source probed last, not the files
// of a batch, so each file is upscaled to the size a single source of its
// own size gets: the model's factor times that size ("DeNoise Only" keeps
// it), each side cut to the largest frame. A file whose size the probe could
// not read gets no size: its frames stay as the script enlarges them.
JobOptions batchFileOptions(const JobOptions &options, int position)
{
    JobOptions file = options;
    UpscalingOptions &u = file.ai.upscaling;
    if (!u.on)
        return file;
    const int width = batchWidth(position);
    const int height = batchHeight(position);
    if (width <= 0 || height <= 0) {
        u.width = 0;
        u.height = 0;
        return file;
    }
    const int factor = upscalerFactor(u.tool, u.model);
    u.width = std::min(factor * width, kMaxUpscaledWidth);
    u.height = std::min(factor * height, kMaxUpscaledHeight);
    return file;
}

int describedBatchCount(const PathOptions &paths)
{
    return std::min<int>(batchCount(), int(paths.batchFiles.size()));
}
