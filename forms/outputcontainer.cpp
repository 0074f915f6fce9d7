/*
 * Answers which container list belongs to an encoder and which containers it offers, both from one
 * static table. Lookups go through containerRow, which matches the encoder position; the widget
 * lookups then resolve the row's member pointer against a given form, while the name lookup needs
 * no form at all. A position without a row gives null or an empty list.
 */
#include "forms/outputcontainer.h"

#include "engine/joboptions.h"
#include "forms/mainwindowui.h"

#include <QComboBox>

namespace {

struct ContainerRow
{
    int encoder;
    // A pointer to member, not a widget, so the shared table does not depend on any form instance.
    QComboBox *MainWindowUi::*list;
    // The list's items in forms/morvantixmv.ui, in its order (tst_formoptions
    // holds them to the form).
    QStringList containers;
};

const QList<ContainerRow> &containerRows()
{
    // clang-format off
    static const QList<ContainerRow> rows = {
        {EncoderIndex::Avc, &MainWindowUi::OutContainerx264DD, {".mp4", ".mkv", ".mov", ".ts", ".avi", ".asf", ".flv", ".3gp"}},
        {EncoderIndex::Hevc, &MainWindowUi::OutContainerx265DD, {".mp4", ".mkv", ".mov", ".ts"}},
        {EncoderIndex::ProRes, &MainWindowUi::OutContainerProResDD, {".mkv", ".mov", ".avi"}},
        {EncoderIndex::Theora, &MainWindowUi::OutContainerTheoraDD, {".ogv", ".mkv", ".avi"}},
        {EncoderIndex::Vp9, &MainWindowUi::OutContainerVPXDD, {".webm", ".mp4", ".mkv", ".avi", ".asf"}},
        {EncoderIndex::Av1, &MainWindowUi::OutContainerAV1DD, {".mp4", ".mkv", ".avi", ".asf", ".webm"}},
        {EncoderIndex::Muxing, &MainWindowUi::OutContainerMuxDD, {".mp4", ".mkv", ".mov", ".ts", ".avi", ".asf", ".flv", ".3gp", ".ogv", ".webm"}},
    };
    // clang-format on
    return rows;
}

// The returned pointer stays valid because the table is static and const.
const ContainerRow *containerRow(int encoder)
{
    for (const ContainerRow &row : containerRows()) {
        if (row.encoder == encoder)
            return &row;
    }
    return nullptr;
}

} // namespace

QComboBox *containerList(const MainWindowUi *ui, int encoder)
{
    const ContainerRow *row = containerRow(encoder);
    return row ? ui->*(row->list) : nullptr;
}

QComboBox *outputContainerBox(const MainWindowUi *ui)
{
    // With nothing chosen the index is -1, which matches no row, so the result is null.
    return containerList(ui, ui->VideoEncDD->currentIndex());
}

QStringList offeredContainers(int encoder)
{
    const ContainerRow *row = containerRow(encoder);
    return row ? row->containers : QStringList();
}
