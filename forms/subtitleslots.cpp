// Control states of the Subtitles tab: the title and language fields follow
// their check boxes.
#include "app/mainwindow.h"
#include "forms/mainwindowui.h"

void Morvantix::subtitleTitle()
{
    ui->SubtitleTitleTxtBox->setEnabled(ui->SubtitleTitleCB->isChecked());
}

void Morvantix::subtitleLang()
{
    ui->SubtitleLangDD->setEnabled(ui->SubtitleLangCB->isChecked());
}
