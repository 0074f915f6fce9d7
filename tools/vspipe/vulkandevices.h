#pragma once
// The machine's Vulkan devices, printed as the Vulkan compute library of the
// AI filters prints them when it starts.

namespace standin {

// Prints one line per Vulkan physical device to standard error,
//   "[0 llvmpipe (LLVM 15.0.6, 256 bits)]  queueC=0[1]  queueG=0[1]  queueT=0[1]"
// (device number, name, then the queue family and queue count used for
// compute, graphics and transfer). When no device can be listed it prints
// why instead. Returns the number of devices listed.
int printVulkanDevices();

} // namespace standin
