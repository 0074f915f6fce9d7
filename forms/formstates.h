#pragma once
// Small building blocks shared by the control-state slots of the form:
// showing, hiding, enabling or disabling a group of controls in the order
// given, showing one of several alternatives, tab pages that come and go,
// the software/hardware switch that the AVC and HEVC pages have in common,
// and the aspect lock that the upscaling size and the FFmpeg resize size
// have in common.
#include <QString>

#include <initializer_list>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLCDNumber;
class QSlider;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace formstates {

// Shows or hides, enables or disables every widget of the group in turn.
void setShown(std::initializer_list<QWidget *> widgets, bool shown);
void show(std::initializer_list<QWidget *> widgets);
void hide(std::initializer_list<QWidget *> widgets);
void setEnabled(std::initializer_list<QWidget *> widgets, bool enabled);

// Shows every widget of `shown` and hides every widget of `hidden`.
void showOnly(std::initializer_list<QWidget *> shown, std::initializer_list<QWidget *> hidden);

// The widget's own enabled flag, whatever its ancestors' state.
bool enabledFlag(const QWidget *widget);

// Tab pages: membership, removal (nothing happens for a page that is not
// there) and insertion that never adds a page twice.
bool hasPage(const QTabWidget *tabs, QWidget *page);
void removePage(QTabWidget *tabs, QWidget *page);
void insertPage(QTabWidget *tabs, int index, QWidget *page, const QString &title);

// The rate-control value pairs of a codec page; one pair is shown at a time.
enum class RatePair {
    Crf,
    Bitrate,
    Quantizer,
};
struct RatePairs
{
    QWidget *crfLabel;
    QWidget *crfBox;
    QWidget *bitrateLabel;
    QWidget *bitrateBox;
    QWidget *quantizerLabel;
    QWidget *quantizerBox;
};
void showRatePair(const RatePairs &pairs, RatePair pair);

// The controls of the AVC or HEVC page that the hardware switch changes.
struct EncoderPage
{
    QCheckBox *hardware;      // Hardware264CB / Hardware265CB
    QComboBox *hardwareList;  // Hardware264DD / Hardware265DD
    QComboBox *softwareModes; // EncodeMode264DD / EncodeMode265DD
    QComboBox *hardwareModes; // EncodeMode264HWDD / EncodeMode265HWDD
    QCheckBox *tune;
    QCheckBox *preset;
    QGroupBox *profiling;
    QTabWidget *subTabs; // x264Tabs / x265Tabs
    QWidget *framesPage; // Fames264Tab / Fames265Tab
};

// The value pair the page's active mode list asks for: the software list
// while it is enabled (CRF, bitrate for both bitrate modes, quantizer,
// nothing for no selection), otherwise the hardware list (quantizer, bitrate
// for anything else).
std::optional<RatePair> activeRatePair(const EncoderPage &page);

// In hardware mode: the hardware mode list shown and enabled, the software
// list hidden and disabled. Nothing in software mode.
void swapModeLists(const EncoderPage &page);

// Puts the page into hardware or software mode by its hardware check box:
// hardware mode turns tune, preset and profiling off and locks them and
// takes the "Frames" page away; software mode frees the three switches
// (without checking them again) and brings "Frames" back as the second tab.
void applyHardwareSwitch(const EncoderPage &page);

// Enables `widget` exactly while `box` is checked.
void enableWhileChecked(QWidget *widget, const QCheckBox *box);

// Shows the first set and hides the second when `first` holds, else the reverse.
void showEither(bool first, std::initializer_list<QWidget *> firstSet,
                std::initializer_list<QWidget *> secondSet);

// The profiling switch of the AVC and HEVC pages: switched off, it locks the
// bit-depth and sampling lists (keeping their selection) and returns false;
// switched on it returns true and the caller applies its profile rule.
bool profilingOn(const QGroupBox *profiling, QWidget *depth, QWidget *sampling);

// Shows an integer in a slider's read-out.
void showValue(QLCDNumber *readout, const QSlider *slider);

// Two feature groups that exclude each other: while `group` is on, `other`
// is switched off and disabled; once it is off, `other` is enabled again
// (and stays off).
void excludeOther(const QGroupBox *group, QGroupBox *other);

// Controls inside a checkable group that is switched off stay disabled, as
// the group disables them, whatever state the slots gave them; those the
// slots enabled are disabled by the group alone, so that switching the group
// on enables them, and those the slots disabled stay so.
void keepDisabledByGroup(const QGroupBox *group, std::initializer_list<QWidget *> widgets);

// Positions in the side lists of the aspect locks (AutoAdjDD, AutoAdjResDD):
// the side that follows the other.
namespace FollowingSide {
enum : int {
    Height = 0,
    Width = 1,
};
} // namespace FollowingSide

// A width and a height box of which one follows the other in the source's
// aspect ratio while `lock` is checked; `side` names the following side.
// Which box follows is recorded only in the boxes' enabled state: the
// disabled box follows.
struct SizeLock
{
    QCheckBox *lock;
    QComboBox *side;
    QSpinBox *width;
    QSpinBox *height;
};

// Disables the following box and enables the other; nothing while the lock
// is off. No value is recomputed.
void lockFollowingSide(const SizeLock &s);

// The lock switched: on, the side list is offered and the following box
// locked; off, both boxes are free and the side list is disabled.
void applyLockSwitch(const SizeLock &s);

// `changed` was set: while the lock is on and `follower` is locked, give it
// the value of `changed` in the source's aspect ratio, truncated toward
// zero. Nothing while a probed dimension is 0 (no source yet).
//
// While both boxes are locked (as while their group is switched off) the
// follower's new value reaches this routine again the other way round. A
// box that is locked too and already holds exactly the value derived from
// its partner was itself just derived: deriving its partner back would
// truncate again, and the two boxes would shrink each other step by step
// down to their minima.
void followAspect(const QCheckBox *lock, const QSpinBox *changed, QSpinBox *follower,
                  int changedSource, int followerSource);

} // namespace formstates
