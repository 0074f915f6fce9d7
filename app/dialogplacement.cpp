#include "app/dialogplacement.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// Space left between the main window and a dialog beside it.
constexpr int kGap = 8;

int clampInto(int start, int length, int areaStart, int areaLength)
{
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

QPoint insideScreen(const QPoint &corner, const QSize &size, const QRect &screen)
{
    return {clampInto(corner.x(), size.width(), screen.left(), screen.width()),
            clampInto(corner.y(), size.height(), screen.top(), screen.height())};
}

long long overlap(const QRect &a, const QRect &b)
{
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : (long long)both.width() * both.height();
}

// The dialog's frame size: its own frame once it has been shown, else its
// size with the window's frame around it.
QSize frameSize(const QWidget *dialog, const QWidget *window)
{
    const QSize own = dialog->frameGeometry().size();
    if (own != dialog->size())
        return own;
    return dialog->size() + window->frameGeometry().size() - window->size();
}

QRect screenArea(const QWidget *window)
{
    const QScreen *screen = window->screen();
    return screen ? screen->availableGeometry() : QRect();
}

void centreAndShow(QWidget *dialog, const QWidget *window)
{
    centreOn(dialog, window);
    dialog->show();
    dialog->activateWindow();
}

// Holds a dialog back until its window is on the screen: a window that has
// just been shown is placed by the window manager before it is exposed, and
// until then its position is not yet where the user sees it.
class ShowWhenExposed : public QObject
{
public:
    ShowWhenExposed(QWidget *dialog, QWidget *window)
        : QObject(dialog)
        , m_dialog(dialog)
        , m_window(window)
    {
        window->windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && m_window && m_window->windowHandle()->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                if (m_dialog && m_window)
                    centreAndShow(m_dialog, m_window);
                deleteLater();
            });
        }
        return false;
    }

private:
    QPointer<QWidget> m_dialog;
    QPointer<QWidget> m_window;
};

} // namespace

QPoint positionBeside(const QRect &anchor, const QSize &size, const QRect &screen)
{
    // Right, below, left, above.
    const QPoint sides[] = {
        {anchor.right() + 1 + kGap, anchor.top()},
        {anchor.left(), anchor.bottom() + 1 + kGap},
        {anchor.left() - kGap - size.width(), anchor.top()},
        {anchor.left(), anchor.top() - kGap - size.height()},
    };
    if (screen.isEmpty())
        return sides[0];
    for (int i = 0; i < 4; ++i) {
        // Slid along its side only: right and left move up or down, below
        // and above move sideways.
        QPoint corner = insideScreen(sides[i], size, screen);
        if (i % 2 == 0)
            corner.setX(sides[i].x());
        else
            corner.setY(sides[i].y());
        if (screen.contains(QRect(corner, size)))
            return corner;
    }
    QPoint best = insideScreen(sides[0], size, screen);
    for (const QPoint &side : sides) {
        const QPoint corner = insideScreen(side, size, screen);
        if (overlap(QRect(corner, size), anchor) < overlap(QRect(best, size), anchor))
            best = corner;
    }
    return best;
}

QPoint positionCentred(const QRect &anchor, const QSize &size, const QRect &screen)
{
    const QPoint corner(anchor.left() + (anchor.width() - size.width()) / 2,
                        anchor.top() + (anchor.height() - size.height()) / 2);
    return screen.isEmpty() ? corner : insideScreen(corner, size, screen);
}

void placeBeside(QWidget *dialog, const QWidget *window)
{
    dialog->move(positionBeside(window->frameGeometry(), frameSize(dialog, window),
                                screenArea(window)));
}

void showBeside(QWidget *dialog, const QWidget *window)
{
    if (!dialog->isVisible())
        placeBeside(dialog, window);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void centreOn(QWidget *dialog, const QWidget *window)
{
    dialog->move(positionCentred(window->frameGeometry(), frameSize(dialog, window),
                                 screenArea(window)));
}

void showCentredOn(QWidget *dialog, QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    if (window->isVisible() && handle && !handle->isExposed()) {
        new ShowWhenExposed(dialog, window);
        return;
    }
    centreAndShow(dialog, window);
}
