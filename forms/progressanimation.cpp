#include "forms/progressanimation.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QProgressBar>

namespace {

class AnimationLimit : public QObject
{
public:
    AnimationLimit(QProgressBar *bar, int framesPerSecond)
        : QObject(bar)
        , m_bar(bar)
        , m_interval(1000 / qMax(1, framesPerSecond))
    {
        bar->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::StyleAnimationUpdate)
            return QObject::eventFilter(watched, event);
        if (m_bar->maximum() != m_bar->minimum()) {
            // The bar has a range: nothing of it moves by itself any more.
            // Left unaccepted, the update makes Qt stop the animation and its
            // timer; the bar is drawn again when its value changes.
            event->ignore();
            return true;
        }
        if (m_shown.isValid() && m_shown.elapsed() < m_interval) {
            // Skipped, not refused: the animation goes on and its next
            // frame is drawn where it has got to by then.
            event->accept();
            return true;
        }
        m_shown.start();
        return false;
    }

private:
    QProgressBar *const m_bar;
    const qint64 m_interval;
    QElapsedTimer m_shown;
};

} // namespace

void limitProgressAnimation(QProgressBar *bar, int framesPerSecond)
{
    if (bar)
        new AnimationLimit(bar, framesPerSecond);
}
