// The job table: a row per job (its id, status and progress cells and the
// three buttons of its files), made, moved and removed here only, by the
// named columns below; the columns' widths and the queues' menus.
#include "queue/jobtable.h"

#include "app/mainwindow.h"
#include "forms/mainwindowui.h"

#include <QHeaderView>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <algorithm>
#include <iterator>

// A row's button: a push button that carries its row, the property "row"
// that its slot reads; read and written at the cost of a member, since a
// removal re-points the buttons of every row below.
class JobRowButton : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(int row READ row WRITE setRow)

public:
    using QPushButton::QPushButton;
    int row() const { return buttonRow; }
    void setRow(int row) { buttonRow = row; }

private:
    int buttonRow = -1;
};

namespace {

// The row a cell's button carries (-1 for none), and its new row.
int rowOfButton(const QWidget *button)
{
    if (const auto *own = qobject_cast<const JobRowButton *>(button))
        return own->row();
    return button ? button->property("row").toInt() : -1;
}
void setRowOfButton(QWidget *button, int row)
{
    if (auto *own = qobject_cast<JobRowButton *>(button))
        own->setRow(row);
    else if (button)
        button->setProperty("row", row);
}

// The delegate of the button columns places each button on its whole cell,
// as the view's own does for a cell without text or icon, without the
// style's layout of a cell's text that the view's own works out for each
// button at every relayout of the table (all rows' buttons, at each added
// or removed row).
class RowButtonDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &) const override
    {
        editor->setGeometry(option.rect);
    }
};

enum JobColumn : int {
    IdColumn,
    StatusColumn,
    ProgressColumn,
    InputColumn,
    OutputColumn,
    LogsColumn
};
constexpr int WideButtonColumn = 101;
constexpr int NarrowButtonColumn = 95;
constexpr int RowsForNarrowColumns = 10;

// Every column of the table, with its width at construction.
constexpr struct
{
    JobColumn column;
    int width;
} Columns[] = {{IdColumn, 79},
               {StatusColumn, 85},
               {ProgressColumn, 80},
               {InputColumn, WideButtonColumn},
               {OutputColumn, WideButtonColumn},
               {LogsColumn, WideButtonColumn}};

// The text cells of a row: a centred item each, with one text of its job.
constexpr struct
{
    JobColumn column;
    QString JobRowTexts::*text;
} TextCells[] = {{IdColumn, &JobRowTexts::id},
                 {StatusColumn, &JobRowTexts::status},
                 {ProgressColumn, &JobRowTexts::progress}};

// The button cells of a row, with their captions and the window's list of
// each column's buttons, in row order (their slots: placeJobRowButtons).
const struct
{
    JobColumn column;
    const char *caption;
    QList<QPushButton *> *Morvantix::*buttons;
} ButtonCells[] = {{InputColumn, "See path", &Morvantix::inputPathButtons},
                   {OutputColumn, "See path", &Morvantix::outputPathButtons},
                   {LogsColumn, "Open", &Morvantix::logsButtons}};

QTableWidgetItem *centredItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

void setRowTexts(QTableWidget *table, int row, const JobRowTexts &texts)
{
    for (const auto &cell : TextCells)
        table->setItem(row, cell.column, centredItem(texts.*cell.text));
}

// The buttons of the rows from `first` on carry their rows (the window's
// lists hold them in row order).
void repointRowButtons(Morvantix &w, int first)
{
    for (const auto &cell : ButtonCells) {
        const QList<QPushButton *> &buttons = *(w.*cell.buttons);
        for (int row = first; row < buttons.size(); ++row) {
            if (rowOfButton(buttons.at(row)) != row)
                setRowOfButton(buttons.at(row), row);
        }
    }
}

// Every button list holds a button for each row.
bool buttonListsWhole(const Morvantix &w)
{
    const int rows = w.ui->JobQueue->rowCount();
    return std::all_of(std::begin(ButtonCells), std::end(ButtonCells),
                       [&](const auto &cell) { return (w.*cell.buttons)->size() == rows; });
}

// Row `from`'s items, in every column the table has, take the place of
// row `to`'s (which go). The buttons stay with their rows.
void moveRowItems(QTableWidget *table, int from, int to)
{
    for (int column = 0; column < table->columnCount(); ++column)
        table->setItem(to, column, table->takeItem(from, column));
}

// Rows [first, first + count) go with every cell they have. Their buttons go
// first, row by row, hidden and given up for deletion (once the event loop
// is back, as the view does with a row's widgets) in the order they were
// made: each is then found at once among the many widgets of the table,
// whereas the view, left to release them with their rows, gives them up in
// no order, each then looked for among all. The buttons below then carry
// their new rows.
void removeRowBlock(Morvantix &w, int first, int count)
{
    QTableWidget *table = w.ui->JobQueue;
    for (int row = first; row < first + count; ++row) {
        for (const auto &cell : ButtonCells) {
            if (QWidget *button = table->cellWidget(row, cell.column)) {
                button->hide();
                table->removeCellWidget(row, cell.column);
            }
        }
    }
    table->model()->removeRows(first, count);
    for (const auto &cell : ButtonCells) {
        QList<QPushButton *> *buttons = w.*cell.buttons;
        if (first < buttons->size())
            buttons->remove(first, std::min<qsizetype>(count, buttons->size() - first));
    }
    repointRowButtons(w, first);
}

} // namespace

QString Morvantix::jobStatus(int row) const
{
    const QTableWidgetItem *item = (row >= 0 && row < ui->JobQueue->rowCount())
                                       ? ui->JobQueue->item(row, StatusColumn)
                                       : nullptr;
    return item ? item->text() : QString();
}

void Morvantix::setJobStatus(int row, const QString &status)
{
    if (row < 0 || row >= ui->JobQueue->rowCount())
        return;
    if (QTableWidgetItem *item = ui->JobQueue->item(row, StatusColumn))
        item->setText(status);
    else
        ui->JobQueue->setItem(row, StatusColumn, centredItem(status));
}

void Morvantix::initQueueTables()
{
    QTableWidget *table = ui->JobQueue;
    for (const auto &column : Columns)
        table->setColumnWidth(column.column, column.width);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->horizontalHeader()->setSectionsClickable(false);
    auto *buttonDelegate = new RowButtonDelegate(table);
    for (const auto &cell : ButtonCells)
        table->setItemDelegateForColumn(cell.column, buttonDelegate);

    connect(ui->JobQueue, &QWidget::customContextMenuRequested, this, &Morvantix::jobContext);
    connect(ui->AudioQueue, &QWidget::customContextMenuRequested, this, &Morvantix::audioContext);
    connect(ui->SubtitleQueue, &QWidget::customContextMenuRequested, this,
            &Morvantix::subtitleContext);
}

void Morvantix::placeJobRowButtons(int row)
{
    QTableWidget *table = ui->JobQueue;
    // The slot of each of ButtonCells, in its order.
    void (Morvantix::*const clickSlots[])() = {&Morvantix::jobBttn, &Morvantix::jobBttn2,
                                               &Morvantix::logsClick};
    constexpr int Buttons = int(std::size(ButtonCells));
    static_assert(std::size(clickSlots) == std::size(ButtonCells));
    // The view gives each button its cell's geometry. Sized here first, a
    // button skips the size-to-text pass that showing an unsized widget runs
    // (a text layout per button, the most of a restore of many rows).
    QPushButton *buttons[Buttons];
    for (int k = 0; k < Buttons; ++k) {
        buttons[k] = new JobRowButton(QString::fromLatin1(ButtonCells[k].caption), table->viewport());
        buttons[k]->resize(table->columnWidth(ButtonCells[k].column), table->rowHeight(row));
    }
    for (int k = 0; k < Buttons; ++k) {
        if (table->cellWidget(row, ButtonCells[k].column))
            table->removeCellWidget(row, ButtonCells[k].column);
        setRowOfButton(buttons[k], row);
        connect(buttons[k], &QPushButton::clicked, this, clickSlots[k]);
        table->setCellWidget(row, ButtonCells[k].column, buttons[k]);
    }
    for (int k = 0; k < Buttons; ++k)
        (this->*ButtonCells[k].buttons)->append(buttons[k]);
}

void Morvantix::addJobRowButtons()
{
    placeJobRowButtons(ui->JobQueue->rowCount() - 1);
}

void Morvantix::rebuildJobRowButtons()
{
    // Every change of the rows here keeps the button lists in step with the
    // rows, and the buttons below a removal carry their new rows already;
    // lists that are not whole are made again from the rows' cells, and a
    // row that has not all its buttons (none should) gets new ones.
    if (buttonListsWhole(*this)) {
        repointRowButtons(*this, 0);
        return;
    }
    QTableWidget *table = ui->JobQueue;
    for (const auto &cell : ButtonCells)
        (this->*cell.buttons)->clear();
    for (int row = 0; row < table->rowCount(); ++row) {
        QPushButton *buttons[std::size(ButtonCells)];
        bool whole = true;
        for (std::size_t k = 0; k < std::size(ButtonCells); ++k) {
            buttons[k] = qobject_cast<QPushButton *>(table->cellWidget(row, ButtonCells[k].column));
            whole = whole && buttons[k];
        }
        if (!whole) {
            placeJobRowButtons(row);
            continue;
        }
        for (std::size_t k = 0; k < std::size(ButtonCells); ++k) {
            setRowOfButton(buttons[k], row);
            (this->*ButtonCells[k].buttons)->append(buttons[k]);
        }
    }
}

void Morvantix::adjustJobColumnWidths()
{
    const int width = ui->JobQueue->rowCount() < RowsForNarrowColumns ? WideButtonColumn
                                                                      : NarrowButtonColumn;
    for (const auto &cell : ButtonCells)
        ui->JobQueue->setColumnWidth(cell.column, width);
}

// ---- the rows ----

void appendJobRow(Morvantix &w, const JobRowTexts &texts)
{
    QTableWidget *table = w.ui->JobQueue;
    const int row = table->rowCount();
    table->insertRow(row);
    setRowTexts(table, row, texts);
    w.addJobRowButtons();
}

void setJobRows(Morvantix &w, const QList<JobRowTexts> &rows)
{
    QTableWidget *table = w.ui->JobQueue;
    removeJobRows(w, QList<bool>(table->rowCount(), true));
    for (const auto &cell : ButtonCells)
        (w.*cell.buttons)->clear();
    table->setRowCount(int(rows.size()));
    for (int row = 0; row < table->rowCount(); ++row) {
        setRowTexts(table, row, rows.at(row));
        w.placeJobRowButtons(row);
    }
}

void removeJobRows(Morvantix &w, const QList<bool> &remove)
{
    QTableWidget *table = w.ui->JobQueue;
    const int rows = int(std::min<qsizetype>(table->rowCount(), remove.size()));
    int first = -1;
    int last = -1;
    int count = 0;
    for (int row = 0; row < rows; ++row) {
        if (!remove.at(row))
            continue;
        if (first < 0)
            first = row;
        last = row;
        ++count;
    }
    if (count == 0)
        return;
    if (last - first + 1 > count) {
        // The rows that stay above the last one that goes move down, whole
        // and in their order, to close up on it: the rows that go are then
        // the first `count`, in one block.
        // Each cell moved would tell the view on its own, twice; the view
        // is told once, of every row that took new cells.
        QAbstractItemModel *model = table->model();
        {
            const QSignalBlocker quiet(model);
            int to = last;
            for (int from = last; from >= 0; --from) {
                if (remove.at(from))
                    continue;
                if (to != from)
                    moveRowItems(table, from, to);
                --to;
            }
        }
        emit model->dataChanged(model->index(0, 0), model->index(last, table->columnCount() - 1));
        first = 0;
    }
    removeRowBlock(w, first, count);
}

void removeJobRow(Morvantix &w, int row)
{
    if (row >= 0 && row < w.ui->JobQueue->rowCount())
        removeRowBlock(w, row, 1);
}

#include "jobtable.moc"
