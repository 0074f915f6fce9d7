/*
 * Picks the container list that belongs to the selected video encoder, by position.
 */
#include "queue/outputcontainer.h"

#include "forms/mainwindowui.h"

#include <QComboBox>

#include <iterator>

QComboBox *outputContainerBox(const MainWindowUi *ui)
{
    // Must stay in the order of VideoEncDD's entries: index 2 gives the ProRes list.
    QComboBox *const lists[] = {ui->OutContainerx264DD, ui->OutContainerx265DD,
                                ui->OutContainerProResDD, ui->OutContainerTheoraDD,
                                ui->OutContainerVPXDD, ui->OutContainerAV1DD,
                                ui->OutContainerMuxDD};
    const int encoder = ui->VideoEncDD->currentIndex();
    // An empty selection has index -1.
    if (encoder < 0 || encoder >= int(std::size(lists)))
        return nullptr;
    return lists[encoder];
}
