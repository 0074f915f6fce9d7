#pragma once
// The options of the files of a batch folder: how many of them the probe
// described, and the form's options as they hold for one of them. Plain
// values of the options and the probe's stores; no widget is read.
#include "engine/joboptions.h"

// The number of batch files that both the folder's list and the probe
// describe; their positions are 0 to that number less one.
int describedBatchCount(const PathOptions &paths);
// The form's options as they hold for the batch file at `position`: the
// upscaled size is that file's own (the Upscaling boxes are not read). The
// job of the file is built on them, and the checks of "Add job" judge the
// file's size on them.
JobOptions batchFileOptions(const JobOptions &options, int position);
