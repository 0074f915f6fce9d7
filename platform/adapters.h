#pragma once
// Graphics adapters of the machine: DXGI on Windows, Vulkan physical devices
// elsewhere (Mesa's lavapipe gives a CPU device on machines without a GPU).
#include <QStringList>
#include <optional>

namespace platform {

// Descriptions of the adapters, in enumeration order, unfiltered.
// Empty when the system interface cannot be reached.
QStringList graphicsAdapters();

// Tests replace the system's answer with a fixed list; std::nullopt restores it.
void injectGraphicsAdapters(const std::optional<QStringList> &adapters);

} // namespace platform
