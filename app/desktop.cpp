/*
 * Passes a URL to the one stored observer or, while that is empty, to QDesktopServices.
 */
#include "app/desktop.h"

#include <QDesktopServices>

namespace {
std::function<void(const QUrl &)> &observer()
{
    static std::function<void(const QUrl &)> fn;
    return fn;
}
} // namespace

bool openDesktopUrl(const QUrl &url)
{
    if (observer()) {
        // The copy keeps the callback alive if it replaces the observer while running.
        const auto fn = observer();
        fn(url);
        return true;
    }
    return QDesktopServices::openUrl(url);
}

void setDesktopUrlObserver(std::function<void(const QUrl &)> fn)
{
    observer() = std::move(fn);
}
