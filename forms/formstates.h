#pragma once
// Small building blocks shared by the control-state slots of the form:
// showing one of several alternatives, tab pages that come and go, and the
// software/hardware switch that the AVC and HEVC pages have in common.
#include <QString>

#include <initializer_list>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLCDNumber;
class QSlider;
class QTabWidget;
class QWidget;

namespace formstates {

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
enum class RatePair { Crf, Bitrate, Quantizer };
struct RatePairs {
    QWidget *crfLabel;
    QWidget *crfBox;
    QWidget *bitrateLabel;
    QWidget *bitrateBox;
    QWidget *quantizerLabel;
    QWidget *quantizerBox;
};
void showRatePair(const RatePairs &pairs, RatePair pair);

// The controls of the AVC or HEVC page that the hardware switch changes.
struct EncoderPage {
    QCheckBox *hardware;       // Hardware264CB / Hardware265CB
    QComboBox *hardwareList;   // Hardware264DD / Hardware265DD
    QComboBox *softwareModes;  // EncodeMode264DD / EncodeMode265DD
    QComboBox *hardwareModes;  // EncodeMode264HWDD / EncodeMode265HWDD
    QCheckBox *tune;
    QCheckBox *preset;
    QGroupBox *profiling;
    QTabWidget *subTabs;       // x264Tabs / x265Tabs
    QWidget *framesPage;       // Fames264Tab / Fames265Tab
};

// The value pair the page's active mode list asks for: the software list
// while it is enabled (0 CRF, 1 and 2 bitrate, 3 quantizer, anything else
// none), otherwise the hardware list (0 quantizer, anything else bitrate).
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

} // namespace formstates
