// The colour of the value labels that the program fills (current job, media
// info): dark green in every colour group, so a disabled label keeps it.
#include "app/mainwindow.h"

#include <QBrush>
#include <QLabel>
#include <QPalette>

void Morvantix::colorValueLabel(QLabel *label)
{
    QPalette palette = label->palette();
    const QBrush brush(Qt::darkGreen, Qt::SolidPattern);
    palette.setBrush(QPalette::All, label->foregroundRole(), brush);
    label->setPalette(palette);
}
