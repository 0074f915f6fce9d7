#pragma once
// Addresses of the product's web site and pages. Build settings: define
// MORVANTIX_SITE (or one of the page macros) when configuring to change them,
// e.g. -DCMAKE_CXX_FLAGS='-DMORVANTIX_SITE=\"https://example.org\"'.
#include <QString>

#ifndef MORVANTIX_SITE
#define MORVANTIX_SITE "https://morvantix.org"
#endif
#ifndef MORVANTIX_UPDATE_FILE_URL
#define MORVANTIX_UPDATE_FILE_URL MORVANTIX_SITE "/update.txt"
#endif
#ifndef MORVANTIX_DOWNLOADS_URL
#define MORVANTIX_DOWNLOADS_URL MORVANTIX_SITE "/downloads"
#endif
#ifndef MORVANTIX_SUPPORT_URL
#define MORVANTIX_SUPPORT_URL MORVANTIX_SITE "/support"
#endif
#ifndef MORVANTIX_VIDEO_CHANNEL_URL
#define MORVANTIX_VIDEO_CHANNEL_URL MORVANTIX_SITE "/videos"
#endif
#ifndef MORVANTIX_CHAT_URL
#define MORVANTIX_CHAT_URL MORVANTIX_SITE "/chat"
#endif
#ifndef MORVANTIX_PHOTOS_URL
#define MORVANTIX_PHOTOS_URL MORVANTIX_SITE "/photos"
#endif
#ifndef MORVANTIX_DONATE_PELLWYN_URL
#define MORVANTIX_DONATE_PELLWYN_URL MORVANTIX_SITE "/donate/pellwyn"
#endif
#ifndef MORVANTIX_DONATE_TARQUO_URL
#define MORVANTIX_DONATE_TARQUO_URL MORVANTIX_SITE "/donate/tarquo"
#endif

// The version of this build.
inline QString morvantixVersion()
{
    return QStringLiteral(MORVANTIX_VERSION);
}
