#pragma once
// The one place that reads the form for a job: every option the argument
// builders and the script generator take, from the form's controls, the
// window's track lists, extra inputs and batch files.
#include "engine/joboptions.h"

class Morvantix;

// The options of the job that "Add job" would make now. The queued tracks'
// input numbers are taken as the track lists hold them at this moment.
JobOptions readJobOptions(const Morvantix *w);
