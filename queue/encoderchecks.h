#pragma once
// The checks of "Add job" that come after the form's own: that the chosen
// encoder can take what the form asks for. A frame size that the VapourSynth
// script's conversion or the encoder's chroma sampling cannot hold, a crop
// that ffmpeg could only cut a pixel smaller, and an HEVC profile that the
// chosen bit depth does not reach are refused with a box that says what to
// change.
class Morvantix;
struct JobOptions;

// The first check that fails shows its box (on `w`) and gives false.
bool encoderChecksPass(Morvantix *w, const JobOptions &options);
// Whether every check takes the job of `options`, with no box: what an
// earlier refusal may name as a way out is judged by it.
bool encoderChecksTake(const JobOptions &options);
