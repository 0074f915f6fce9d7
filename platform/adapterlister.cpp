// morvantix-adapters: prints the names of the machine's Vulkan devices, one
// a line. The program runs it at start-up instead of opening the Vulkan
// drivers itself: a driver may bring a compiler with it that, once loaded,
// can never be unloaded again, and it then stays in this short-lived process.
#include "platform/vulkandevices.h"

#include <cstdio>

int main()
{
    for (const std::string &name : platform::vulkanDeviceNames())
        std::printf("%s\n", name.c_str());
    return 0;
}
