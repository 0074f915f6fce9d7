#include "forms/formstates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLCDNumber>
#include <QSlider>
#include <QTabWidget>

namespace formstates {

void showOnly(std::initializer_list<QWidget *> shown, std::initializer_list<QWidget *> hidden)
{
    for (QWidget *w : hidden)
        w->hide();
    for (QWidget *w : shown)
        w->show();
}

bool enabledFlag(const QWidget *widget)
{
    return !widget->testAttribute(Qt::WA_ForceDisabled);
}

bool hasPage(const QTabWidget *tabs, QWidget *page)
{
    return tabs->indexOf(page) != -1;
}

void removePage(QTabWidget *tabs, QWidget *page)
{
    const int index = tabs->indexOf(page);
    if (index != -1)
        tabs->removeTab(index);
}

void insertPage(QTabWidget *tabs, int index, QWidget *page, const QString &title)
{
    if (hasPage(tabs, page))
        return;
    tabs->insertTab(index, page, title);
}

void showRatePair(const RatePairs &p, RatePair pair)
{
    switch (pair) {
    case RatePair::Crf:
        showOnly({p.crfLabel, p.crfBox}, {p.bitrateLabel, p.bitrateBox, p.quantizerLabel, p.quantizerBox});
        break;
    case RatePair::Bitrate:
        showOnly({p.bitrateLabel, p.bitrateBox}, {p.crfLabel, p.crfBox, p.quantizerLabel, p.quantizerBox});
        break;
    case RatePair::Quantizer:
        showOnly({p.quantizerLabel, p.quantizerBox}, {p.crfLabel, p.crfBox, p.bitrateLabel, p.bitrateBox});
        break;
    }
}

std::optional<RatePair> activeRatePair(const EncoderPage &page)
{
    if (enabledFlag(page.softwareModes)) {
        switch (page.softwareModes->currentIndex()) {
        case 0:
            return RatePair::Crf;
        case 1:
        case 2:
            return RatePair::Bitrate;
        case 3:
            return RatePair::Quantizer;
        default:
            return std::nullopt;
        }
    }
    return page.hardwareModes->currentIndex() == 0 ? RatePair::Quantizer : RatePair::Bitrate;
}

void swapModeLists(const EncoderPage &page)
{
    // Whatever entry of the hardware list is chosen (the start-up detection
    // leaves one or two), hardware mode offers the hardware mode list only.
    if (!page.hardware->isChecked())
        return;
    page.softwareModes->hide();
    page.softwareModes->setEnabled(false);
    page.hardwareModes->show();
    page.hardwareModes->setEnabled(true);
}

void applyHardwareSwitch(const EncoderPage &page)
{
    if (page.hardware->isChecked()) {
        page.hardwareList->setEnabled(true);
        page.tune->setEnabled(false);
        page.preset->setEnabled(false);
        page.tune->setChecked(false);
        page.preset->setChecked(false);
        page.profiling->setChecked(false);
        page.profiling->setEnabled(false);
        removePage(page.subTabs, page.framesPage);
        swapModeLists(page);
    } else {
        page.hardwareList->setEnabled(false);
        page.softwareModes->show();
        page.softwareModes->setEnabled(true);
        page.hardwareModes->hide();
        page.tune->setEnabled(true);
        page.preset->setEnabled(true);
        page.profiling->setEnabled(true);
        insertPage(page.subTabs, 1, page.framesPage, QStringLiteral("Frames"));
    }
}

void enableWhileChecked(QWidget *widget, const QCheckBox *box)
{
    widget->setEnabled(box->isChecked());
}

void showEither(bool first, std::initializer_list<QWidget *> firstSet,
                std::initializer_list<QWidget *> secondSet)
{
    if (first)
        showOnly(firstSet, secondSet);
    else
        showOnly(secondSet, firstSet);
}

bool profilingOn(const QGroupBox *profiling, QWidget *depth, QWidget *sampling)
{
    if (profiling->isChecked())
        return true;
    depth->setEnabled(false);
    sampling->setEnabled(false);
    return false;
}

void showValue(QLCDNumber *readout, const QSlider *slider)
{
    readout->display(slider->value());
}

} // namespace formstates
