// The job table: a row per job (its id, status and progress cells and the
// three buttons of its files), the columns' widths and the queues' menus.
#include "app/mainwindow.h"
#include "forms/mainwindowui.h"
#include "queue/jobmodel.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace {

constexpr int IdColumn = 0;
constexpr int StatusColumn = 1;
constexpr int ProgressColumn = 2;
constexpr int InputColumn = 3;
constexpr int OutputColumn = 4;
constexpr int LogsColumn = 5;
constexpr int WideButtonColumn = 101;
constexpr int NarrowButtonColumn = 95;
constexpr int RowsForNarrowColumns = 10;

QTableWidgetItem *centredItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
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
    const int widths[] = {79, 85, 80, WideButtonColumn, WideButtonColumn, WideButtonColumn};
    for (int column = 0; column < 6; ++column)
        table->setColumnWidth(column, widths[column]);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->horizontalHeader()->setSectionsClickable(false);

    connect(ui->JobQueue, &QWidget::customContextMenuRequested, this, &Morvantix::jobContext);
    connect(ui->AudioQueue, &QWidget::customContextMenuRequested, this, &Morvantix::audioContext);
    connect(ui->SubtitleQueue, &QWidget::customContextMenuRequested, this,
            &Morvantix::subtitleContext);
}

void Morvantix::placeJobRowButtons(int row)
{
    QTableWidget *table = ui->JobQueue;
    const struct
    {
        const char *text;
        void (Morvantix::*slot)();
        int column;
        QList<QPushButton *> *list;
    } cells[] = {{"See path", &Morvantix::jobBttn, InputColumn, inputPathButtons},
                 {"See path", &Morvantix::jobBttn2, OutputColumn, outputPathButtons},
                 {"Open", &Morvantix::logsClick, LogsColumn, logsButtons}};
    // The view gives each button its cell's geometry. Sized here first, a
    // button skips the size-to-text pass that showing an unsized widget runs
    // (a text layout per button, the most of a restore of many rows).
    QPushButton *buttons[3];
    for (int k = 0; k < 3; ++k) {
        buttons[k] = new QPushButton(QString::fromLatin1(cells[k].text), table->viewport());
        buttons[k]->resize(table->columnWidth(cells[k].column), table->rowHeight(row));
    }
    for (int k = 0; k < 3; ++k) {
        if (table->cellWidget(row, cells[k].column))
            table->removeCellWidget(row, cells[k].column);
        buttons[k]->setProperty("row", row);
        connect(buttons[k], &QPushButton::clicked, this, cells[k].slot);
        table->setCellWidget(row, cells[k].column, buttons[k]);
    }
    for (int k = 0; k < 3; ++k)
        cells[k].list->append(buttons[k]);
}

void Morvantix::addJobRowButtons()
{
    placeJobRowButtons(ui->JobQueue->rowCount() - 1);
}

void Morvantix::rebuildJobRowButtons()
{
    // After rows were removed the buttons of the rows below have moved up
    // with their rows: only the row each carries changes. A cell that has no
    // button of its own (none should) gets new ones.
    QTableWidget *table = ui->JobQueue;
    inputPathButtons->clear();
    outputPathButtons->clear();
    logsButtons->clear();
    const int rows = std::min(jobCount(), table->rowCount());
    for (int row = 0; row < rows; ++row) {
        QPushButton *buttons[3];
        for (int k = 0; k < 3; ++k)
            buttons[k] = qobject_cast<QPushButton *>(table->cellWidget(row, InputColumn + k));
        if (!buttons[0] || !buttons[1] || !buttons[2]) {
            placeJobRowButtons(row);
            continue;
        }
        QList<QPushButton *> *lists[] = {inputPathButtons, outputPathButtons, logsButtons};
        for (int k = 0; k < 3; ++k) {
            if (buttons[k]->property("row").toInt() != row)
                buttons[k]->setProperty("row", row);
            lists[k]->append(buttons[k]);
        }
    }
}

void Morvantix::adjustJobColumnWidths()
{
    const int width = ui->JobQueue->rowCount() < RowsForNarrowColumns ? WideButtonColumn
                                                                      : NarrowButtonColumn;
    for (int column = InputColumn; column <= LogsColumn; ++column)
        ui->JobQueue->setColumnWidth(column, width);
}

// ---- a job's row ----

void Morvantix::setJobRowCells(int row, const QueuedJob &job, const QString &progress)
{
    QTableWidget *table = ui->JobQueue;
    table->setItem(row, IdColumn, centredItem(job.id));
    table->setItem(row, StatusColumn, centredItem(job.state));
    table->setItem(row, ProgressColumn, centredItem(progress));
}

void Morvantix::appendJobRow(const QueuedJob &job)
{
    const int row = ui->JobQueue->rowCount();
    ui->JobQueue->insertRow(row);
    setJobRowCells(row, job, QStringLiteral("0%"));
    addJobRowButtons();
}
