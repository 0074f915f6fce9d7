#pragma once
// The output container lists of the form, one per video encoder: the one
// table from an encoder to its list and to the containers the list offers,
// for the codec pages that show the list, the reading of the chosen
// container and the checks that name containers to choose instead.
#include <QStringList>

class QComboBox;
struct MainWindowUi;

// The container list of the encoder at `encoder` in VideoEncDD (AVC, HEVC,
// ProRes, Theora, VP9, AV1, Muxing: EncoderIndex), or null for a position
// outside the list.
QComboBox *containerList(const MainWindowUi *ui, int encoder);
// The container list of the encoder chosen in VideoEncDD, or null while none
// is chosen.
QComboBox *outputContainerBox(const MainWindowUi *ui);
// The items of that encoder's container list, in its order (".mkv", ".mov",
// ".avi" for ProRes), read from the table without a widget; empty for a
// position outside the list.
QStringList offeredContainers(int encoder);
