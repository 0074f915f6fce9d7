#pragma once
// The codec a queued audio or subtitle track ends up with in the output, as
// the row shows it: the encoder item's text for an encoded track, the source
// stream's codec text for a copied one. Kept on the row's first cell.
#include <QString>
#include <QTableWidget>

constexpr int TrackCodecRole = Qt::UserRole + 1;

inline QString queuedTrackCodec(const QTableWidget *table, int row)
{
    const QTableWidgetItem *cell = table->item(row, 0);
    return cell ? cell->data(TrackCodecRole).toString() : QString();
}
