#pragma once
// Graphics adapters of the machine: DXGI on Windows, Vulkan physical devices
// elsewhere (Mesa's lavapipe gives a CPU device on machines without a GPU).
#include <QStringList>

#include <optional>

namespace platform {

// Descriptions of the adapters, in enumeration order, unfiltered.
// Empty when the system interface cannot be reached. Takes the result of a
// listing started by prefetchGraphicsAdapters when there is one.
QStringList graphicsAdapters();

// Starts listing the adapters on a thread of its own, so that the listing
// overlaps other work; the next graphicsAdapters() waits for its result.
// Elsewhere than on Windows the drivers are opened by the lister program
// beside the running one (morvantix-adapters) when it is there, so that
// what they load does not stay in this process; its list is taken as soon as
// it is complete, while the lister still releases the drivers.
void prefetchGraphicsAdapters();

// Tests replace the system's answer with a fixed list; std::nullopt restores it.
void injectGraphicsAdapters(const std::optional<QStringList> &adapters);

} // namespace platform
