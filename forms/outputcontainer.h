#pragma once
// The output container lists of the form, one per video encoder: the one
// table from an encoder to its list, for the codec pages that show the list
// and for the reading of the chosen container.
class QComboBox;
struct MainWindowUi;

// The container list of the encoder at `encoder` in VideoEncDD (AVC, HEVC,
// ProRes, Theora, VP9, AV1, Muxing: EncoderIndex), or null for a position
// outside the list.
QComboBox *containerList(const MainWindowUi *ui, int encoder);
// The container list of the encoder chosen in VideoEncDD, or null while none
// is chosen.
QComboBox *outputContainerBox(const MainWindowUi *ui);
