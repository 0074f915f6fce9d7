/*
 * Lists Vulkan device names without linking to the loader: it opens the library, resolves each
 * entry point through vkGetInstanceProcAddr, creates a short-lived instance and asks it for its
 * devices. A step that fails gives an empty list rather than an error. Compiled only outside
 * Windows.
 */
#include "platform/vulkandevices.h"

#ifndef _WIN32
#include <dlfcn.h>
#include <vulkan/vulkan.h>

namespace platform {

namespace {
std::vector<std::string> namesOf(PFN_vkGetInstanceProcAddr getProc, VkInstance instance)
{
    std::vector<std::string> names;
    auto enumerate = reinterpret_cast<PFN_vkEnumeratePhysicalDevices>(
        getProc(instance, "vkEnumeratePhysicalDevices"));
    auto properties = reinterpret_cast<PFN_vkGetPhysicalDeviceProperties>(
        getProc(instance, "vkGetPhysicalDeviceProperties"));
    uint32_t count = 0;
    // The first call, with a null array, only asks for the number of devices.
    if (!enumerate || !properties || enumerate(instance, &count, nullptr) != VK_SUCCESS || count == 0)
        return names;
    std::vector<VkPhysicalDevice> devices(count);
    // This call rewrites count with the number filled in, which bounds the loop. Any other result,
    // VK_INCOMPLETE included, gives no names.
    if (enumerate(instance, &count, devices.data()) != VK_SUCCESS)
        return names;
    for (uint32_t i = 0; i < count; ++i) {
        VkPhysicalDeviceProperties props{};
        properties(devices[i], &props);
        // Copies the text out of props, so the names outlive the instance and the library.
        names.emplace_back(props.deviceName);
    }
    return names;
}
} // namespace

// The instance, and with it every driver the loader opened, is destroyed
// and the loader closed as soon as the names are read.
std::vector<std::string> vulkanDeviceNames(void (*listed)(const std::vector<std::string> &))
{
    std::vector<std::string> names;
    void *lib = dlopen("libvulkan.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return names;
    auto getProc = reinterpret_cast<PFN_vkGetInstanceProcAddr>(dlsym(lib, "vkGetInstanceProcAddr"));
    // vkCreateInstance is looked up with a null instance because none exists yet.
    auto createInstance = getProc ? reinterpret_cast<PFN_vkCreateInstance>(
                              getProc(nullptr, "vkCreateInstance"))
                                  : nullptr;
    if (createInstance) {
        VkApplicationInfo app{};
        app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
        app.pApplicationName = "Morvantix";
        app.apiVersion = VK_API_VERSION_1_0;
        VkInstanceCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
        info.pApplicationInfo = &app;
        VkInstance instance = VK_NULL_HANDLE;
        if (createInstance(&info, nullptr, &instance) == VK_SUCCESS) {
            names = namesOf(getProc, instance);
            // Also called with an empty list when the instance finds no device, but not when no
            // instance could be created.
            if (listed)
                listed(names);
            // Must run before dlclose, which may unmap the code that these pointers lead to.
            if (auto destroy = reinterpret_cast<PFN_vkDestroyInstance>(
                    getProc(instance, "vkDestroyInstance")))
                destroy(instance, nullptr);
        }
    }
    dlclose(lib);
    return names;
}

} // namespace platform
#endif
