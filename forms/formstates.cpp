/*
 * Sets which controls of the form are visible, enabled or present as tabs, and keeps the width and
 * height fields in proportion. The page slots pass in small structs of widget pointers, so one set
 * of rules serves pages built alike. No state is kept here: each decision is read back from the
 * widgets. For the encoder pages this makes order matter, as applyHardwareSwitch enables one mode
 * list and activeRatePair later reads that flag to choose the fields for showRatePair. In the same
 * way, followAspect relies on the side that lockFollowingSide disabled.
 */
#include "forms/formstates.h"

#include "engine/joboptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLCDNumber>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

namespace formstates {

void setShown(std::initializer_list<QWidget *> widgets, bool shown)
{
    for (QWidget *w : widgets)
        w->setVisible(shown);
}

void show(std::initializer_list<QWidget *> widgets)
{
    setShown(widgets, true);
}

void hide(std::initializer_list<QWidget *> widgets)
{
    setShown(widgets, false);
}

void setEnabled(std::initializer_list<QWidget *> widgets, bool enabled)
{
    for (QWidget *w : widgets)
        w->setEnabled(enabled);
}

// Hides before it shows, so both sets never take up room in the layout together; a widget named in
// both ends up shown.
void showOnly(std::initializer_list<QWidget *> shown, std::initializer_list<QWidget *> hidden)
{
    for (QWidget *w : hidden)
        w->hide();
    for (QWidget *w : shown)
        w->show();
}

// Tests the widget's own flag. isEnabled() would also be false when just a parent is disabled, and
// activeRatePair would then take a software page for a hardware one.
bool enabledFlag(const QWidget *widget)
{
    return !widget->testAttribute(Qt::WA_ForceDisabled);
}

bool hasPage(const QTabWidget *tabs, QWidget *page)
{
    return tabs->indexOf(page) != -1;
}

// removeTab does not delete the page, so insertPage can put the same widget back with its
// settings.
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

// An empty result means the software list has no known selection, and the caller should leave the
// fields alone. The hardware list has no such case: whatever is not Quantizer counts as a bitrate.
std::optional<RatePair> activeRatePair(const EncoderPage &page)
{
    if (enabledFlag(page.softwareModes)) {
        switch (page.softwareModes->currentIndex()) {
        case X26xRate::Crf:
            return RatePair::Crf;
        case X26xRate::AverageBitrate:
        case X26xRate::TwoPass:
            return RatePair::Bitrate;
        case X26xRate::Quantizer:
            return RatePair::Quantizer;
        default:
            return std::nullopt;
        }
    }
    return page.hardwareModes->currentIndex() == HardwareRate::Quantizer ? RatePair::Quantizer
                                                                         : RatePair::Bitrate;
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

// Hardware mode also unchecks tune, preset and profiling. Going back to software enables them
// again but does not restore the checks.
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

// When the group is off this also disables the two lists; when it is on it leaves them alone, as
// the caller's profile rules decide.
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

// Unchecking the other group leaves its check box off when this one is released; it only becomes
// available again.
void excludeOther(const QGroupBox *group, QGroupBox *other)
{
    if (group->isChecked()) {
        other->setEnabled(false);
        other->setChecked(false);
    } else {
        other->setEnabled(true);
    }
}

void keepDisabledByGroup(const QGroupBox *group, std::initializer_list<QWidget *> widgets)
{
    if (!group->isCheckable() || group->isChecked())
        return;
    for (QWidget *w : widgets) {
        // A widget disabled for a reason of its own keeps its flag, so switching the group on does
        // not enable it.
        if (!enabledFlag(w))
            continue;
        // As the group does with its controls when it is switched off.
        w->setEnabled(false);
        // setEnabled(false) sets this flag, and a group box does not re-enable children that carry
        // it; cleared, the widget comes back with its group.
        w->setAttribute(Qt::WA_ForceDisabled, false);
    }
}

void lockFollowingSide(const SizeLock &s)
{
    if (!s.lock->isChecked())
        return;
    switch (s.side->currentIndex()) {
    case FollowingSide::Height:
        s.height->setEnabled(false);
        s.width->setEnabled(true);
        break;
    case FollowingSide::Width:
        s.width->setEnabled(false);
        s.height->setEnabled(true);
        break;
    default:
        break;
    }
}

// Side and sizes are handled together: without the lock both sizes are free and the side list has
// no use.
void applyLockSwitch(const SizeLock &s)
{
    if (s.lock->isChecked()) {
        s.side->setEnabled(true);
        lockFollowingSide(s);
    } else {
        setEnabled({s.width, s.height}, true);
        s.side->setEnabled(false);
    }
}

void followAspect(const QCheckBox *lock, const QSpinBox *changed, QSpinBox *follower,
                  int changedSource, int followerSource)
{
    // An enabled follower is the user's to set. A source size of 0 means no ratio can be formed.
    if (!lock->isChecked() || follower->isEnabled() || changedSource == 0 || followerSource == 0)
        return;
    // Stops the echo when both fields are disabled. With a 1920x1080 source, width 853 sets height
    // 479 (479.8 cut); answering that change would pull the width down to 851.
    if (!changed->isEnabled()
        && changed->value() == int(follower->value() * (double(changedSource) / double(followerSource))))
        return;
    const double ratio = double(followerSource) / double(changedSource);
    // The fraction is cut, not rounded: width 1000 of a 1920x1080 source gives 562.5, so height
    // 562.
    follower->setValue(int(changed->value() * ratio));
}

} // namespace formstates
