#pragma once
// Small helpers for the control-state slots: show, hide, enable or disable a
// group of controls in the order given, and the aspect lock that the
// upscaling size and the FFmpeg resize size have in common.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QSpinBox>
#include <QWidget>

#include <initializer_list>

namespace formstate {

inline void setShown(std::initializer_list<QWidget *> widgets, bool shown)
{
    for (QWidget *w : widgets)
        w->setVisible(shown);
}

inline void show(std::initializer_list<QWidget *> widgets) { setShown(widgets, true); }
inline void hide(std::initializer_list<QWidget *> widgets) { setShown(widgets, false); }

inline void setEnabled(std::initializer_list<QWidget *> widgets, bool enabled)
{
    for (QWidget *w : widgets)
        w->setEnabled(enabled);
}

// Two feature groups that exclude each other: while `group` is on, `other`
// is switched off and disabled; once it is off, `other` is enabled again
// (and stays off).
inline void excludeOther(const QGroupBox *group, QGroupBox *other)
{
    if (group->isChecked()) {
        other->setEnabled(false);
        other->setChecked(false);
    } else {
        other->setEnabled(true);
    }
}

// A width and a height box of which one follows the other in the source's
// aspect ratio while `lock` is checked; `side` names the following side
// (0 the height, 1 the width). Which box follows is recorded only in the
// boxes' enabled state: the disabled box follows.
struct SizeLock
{
    QCheckBox *lock;
    QComboBox *side;
    QSpinBox *width;
    QSpinBox *height;
};

// Disables the following box and enables the other; nothing while the lock
// is off. No value is recomputed.
inline void lockFollowingSide(const SizeLock &s)
{
    if (!s.lock->isChecked())
        return;
    switch (s.side->currentIndex()) {
    case 0:
        s.height->setEnabled(false);
        s.width->setEnabled(true);
        break;
    case 1:
        s.width->setEnabled(false);
        s.height->setEnabled(true);
        break;
    default:
        break;
    }
}

// The lock switched: on, the side list is offered and the following box
// locked; off, both boxes are free and the side list is disabled.
inline void applyLockSwitch(const SizeLock &s)
{
    if (s.lock->isChecked()) {
        s.side->setEnabled(true);
        lockFollowingSide(s);
    } else {
        setEnabled({s.width, s.height}, true);
        s.side->setEnabled(false);
    }
}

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
inline void followAspect(const QCheckBox *lock, const QSpinBox *changed, QSpinBox *follower,
                         int changedSource, int followerSource)
{
    if (!lock->isChecked() || follower->isEnabled() || changedSource == 0 || followerSource == 0)
        return;
    if (!changed->isEnabled()
        && changed->value() == int(follower->value() * (double(changedSource) / double(followerSource))))
        return;
    const double ratio = double(followerSource) / double(changedSource);
    follower->setValue(int(changed->value() * ratio));
}

} // namespace formstate
