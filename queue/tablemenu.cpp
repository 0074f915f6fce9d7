/*
 * Pops up a table's context menu and later undoes it: row selection is on only between the two
 * calls, so each menu that opens needs its closing call.
 */
#include "queue/tablemenu.h"

#include <QMenu>
#include <QModelIndex>
#include <QTableWidget>

QMenu *popupTableMenu(QTableWidget *table, QWidget *window, const QPoint &pos,
                      const QStringList &labels, int *row)
{
    QTableWidgetItem *item = table->itemAt(pos);
    if (!item)
        return nullptr;
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    *row = item->row();
    // Works only after the mode change above: under NoSelection this call selects nothing.
    table->selectRow(*row);

    auto *menu = new QMenu(window);
    menu->setFont(window->font());
    for (const QString &label : labels)
        menu->addAction(label);
    menu->popup(table->viewport()->mapToGlobal(pos));
    return menu;
}

void closeTableMenu(QTableWidget *table, QObject *menu)
{
    table->clearSelection();
    table->setCurrentIndex(QModelIndex());
    table->setSelectionMode(QAbstractItemView::NoSelection);
    if (menu)
        menu->deleteLater();
}
