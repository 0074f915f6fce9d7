#pragma once
// The context menus of the job, audio and subtitle tables: opened on the row
// under the cursor, which is selected while the menu shows.
#include <QPoint>
#include <QStringList>

class QMenu;
class QObject;
class QTableWidget;
class QWidget;

// When an item lies at pos (viewport coordinates): switches the table to
// single selection, selects the item's row, stores it in *row, builds a menu
// (parent: window, window's font) with one action per label (children of
// the menu, so they go with it) and pops it up at pos. Returns the menu, or
// nullptr (and leaves *row alone) when no item is there.
QMenu *popupTableMenu(QTableWidget *table, QWidget *window, const QPoint &pos,
                      const QStringList &labels, int *row);

// The end of a table menu: clears the table's selection and current index,
// turns selection off again and deletes the menu once control is back in the
// event loop (never inside its own signal).
void closeTableMenu(QTableWidget *table, QObject *menu);
