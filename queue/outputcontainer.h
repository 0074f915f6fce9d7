#pragma once
// The output container lists of the form, one per video encoder.
class QComboBox;
struct MainWindowUi;

// The container list of the encoder chosen in VideoEncDD (AVC, HEVC, ProRes,
// Theora, VP9, AV1, Muxing), or null while none is chosen.
QComboBox *outputContainerBox(const MainWindowUi *ui);
