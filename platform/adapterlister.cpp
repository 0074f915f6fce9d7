// morvantix-adapters: prints the names of the machine's Vulkan devices, one
// a line, and then an empty line: the list is complete. The program runs it
// at start-up instead of opening the Vulkan drivers itself: a driver may
// bring a compiler with it that, once loaded, can never be unloaded again,
// and it then stays in this short-lived process.
//
// The list is written, and standard output closed, as soon as the names are
// read: the program goes on while the drivers are released here.
#include "platform/vulkandevices.h"

#include <cstdio>

namespace {
bool reported = false;

void report(const std::vector<std::string> &names)
{
    if (reported)
        return;
    reported = true;
    for (const std::string &name : names)
        std::printf("%s\n", name.c_str());
    std::printf("\n");
    std::fclose(stdout);
}
} // namespace

int main()
{
    report(platform::vulkanDeviceNames(report));
    return 0;
}
