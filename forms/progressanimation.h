#pragma once
// A progress bar's style animation at a bounded frame rate.
class QProgressBar;

// Lets the style repaint `bar` for its animation (the moving block of a busy
// bar, shown while a job waits for its first progress line: a source being
// indexed, a second pass starting) at most `framesPerSecond` times a second.
// The style animates at its own rate (about 50 frames a second here), each
// frame a repaint: most of what the window costs meanwhile. The bar's value
// is still drawn at once whenever it changes. Once the bar has a range (its
// first progress line), the animation is let end, with its timer.
void limitProgressAnimation(QProgressBar *bar, int framesPerSecond);
