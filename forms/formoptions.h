#pragma once
// The one place that reads the form for a job: every option the argument
// builders and the script generator take, from the form's controls, the
// window's track lists, extra inputs and batch files.
#include "engine/joboptions.h"

#include <QString>

class Morvantix;
struct MainWindowUi;

// The options of the job that "Add job" would make now. The queued tracks'
// input numbers are taken as the track lists hold them at this moment.
JobOptions readJobOptions(const Morvantix *w);

// The current text of the container list of the chosen encoder (".mp4", ...).
QString outputContainer(const MainWindowUi *ui);
// Whether the encoder list is at "Muxing" (the video stream copied).
bool isMuxingJob(const MainWindowUi *ui);
