#include "queue/tablemenu.h"

#include <QAction>
#include <QMenu>
#include <QModelIndex>
#include <QTableWidget>

namespace {
// The properties of a job menu's entries that name their job.
const char *const EntryJobId = "jobId";
const char *const EntryJobRow = "jobRow";
} // namespace

QMenu *popupTableMenu(QTableWidget *table, QWidget *window, const QPoint &pos,
                      const QStringList &labels, int *row)
{
    QTableWidgetItem *item = table->itemAt(pos);
    if (!item)
        return nullptr;
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    *row = item->row();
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

void bindMenuToJob(QMenu *menu, const MenuJob &job)
{
    for (QAction *entry : menu->actions()) {
        entry->setProperty(EntryJobId, job.id);
        entry->setProperty(EntryJobRow, job.row);
    }
}

std::optional<MenuJob> menuJobOf(const QObject *sender)
{
    const QVariant id = sender ? sender->property(EntryJobId) : QVariant();
    if (!id.isValid())
        return std::nullopt;
    return MenuJob{id.toString(), sender->property(EntryJobRow).toInt()};
}
