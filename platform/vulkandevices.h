#pragma once
// The names of the machine's Vulkan physical devices, read through the
// Vulkan loader opened at run time (no Qt here: the adapter lister program
// uses it too). Empty when the loader is not installed or finds no device.
#include <string>
#include <vector>

namespace platform {

// `listed`, when given, receives the names as soon as they are read, before
// the instance and the drivers are released (which can take a while).
std::vector<std::string> vulkanDeviceNames(void (*listed)(const std::vector<std::string> &) = nullptr);

} // namespace platform
