#pragma once
// The names of the machine's Vulkan physical devices, read through the
// Vulkan loader opened at run time (no Qt here: the adapter lister program
// uses it too). Empty when the loader is not installed or finds no device.
#include <string>
#include <vector>

namespace platform {

std::vector<std::string> vulkanDeviceNames();

} // namespace platform
