/*
 * Loads the Vulkan loader at run time, creates a temporary instance and reports each physical
 * device with the queue families picked for it. Nothing links against Vulkan: every entry point is
 * fetched through vkGetInstanceProcAddr, so a machine without the loader gets a message and a
 * count of 0. The order is fixed: loader, instance, instance functions, device list, then teardown
 * in reverse. Without the Vulkan headers, a stub takes the place of all this.
 */
#include "vulkandevices.h"

#include <cstdio>

#ifdef MORVANTIX_HAVE_VULKAN_H
#define VK_NO_PROTOTYPES
#include <dlfcn.h>
#include <vector>
#include <vulkan/vulkan.h>
#endif

namespace standin {

#ifdef MORVANTIX_HAVE_VULKAN_H

namespace {

// A count of 0 means no family matched. Test count, not family, since 0 is also a valid family
// index.
struct QueueChoice
{
    uint32_t family = 0;
    uint32_t count = 0;
};

// Prefers a family that has the wanted capability and none of the ones to
// avoid, then any family that has it.
QueueChoice chooseFamily(const std::vector<VkQueueFamilyProperties> &families, VkQueueFlags wanted,
                         VkQueueFlags avoid)
{
    // With family 0 = graphics+compute+transfer and family 1 = compute+transfer, asking for
    // compute while avoiding graphics skips 0 and returns 1. With family 0 alone, this loop finds
    // nothing and the next one returns 0.
    for (uint32_t i = 0; i < families.size(); ++i)
        if ((families[i].queueFlags & wanted) && !(families[i].queueFlags & avoid))
            return {i, families[i].queueCount};
    for (uint32_t i = 0; i < families.size(); ++i)
        if (families[i].queueFlags & wanted)
            return {i, families[i].queueCount};
    return {};
}

} // namespace

int printVulkanDevices()
{
    void *loader = dlopen("libvulkan.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!loader) {
        std::fprintf(stderr, "failed to create GPU instance: the Vulkan loader (libvulkan.so.1) is not installed\n");
        return 0;
    }
    auto getProc = reinterpret_cast<PFN_vkGetInstanceProcAddr>(dlsym(loader, "vkGetInstanceProcAddr"));
    // vkCreateInstance is looked up with a null instance because none exists yet; the later
    // lookups need the created one.
    auto createInstance = getProc
                              ? reinterpret_cast<PFN_vkCreateInstance>(getProc(nullptr, "vkCreateInstance"))
                              : nullptr;
    VkInstance instance = VK_NULL_HANDLE;
    VkApplicationInfo app = {};
    app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    app.pApplicationName = "vspipe";
    app.apiVersion = VK_API_VERSION_1_0;
    VkInstanceCreateInfo info = {};
    info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    info.pApplicationInfo = &app;
    if (!createInstance || createInstance(&info, nullptr, &instance) != VK_SUCCESS) {
        std::fprintf(stderr, "failed to create GPU instance\n");
        dlclose(loader);
        return 0;
    }
    auto destroyInstance = reinterpret_cast<PFN_vkDestroyInstance>(getProc(instance, "vkDestroyInstance"));
    auto enumerate = reinterpret_cast<PFN_vkEnumeratePhysicalDevices>(
        getProc(instance, "vkEnumeratePhysicalDevices"));
    auto properties = reinterpret_cast<PFN_vkGetPhysicalDeviceProperties>(
        getProc(instance, "vkGetPhysicalDeviceProperties"));
    auto queueFamilies = reinterpret_cast<PFN_vkGetPhysicalDeviceQueueFamilyProperties>(
        getProc(instance, "vkGetPhysicalDeviceQueueFamilyProperties"));
    uint32_t count = 0;
    std::vector<VkPhysicalDevice> devices;
    // The first call only asks for the number of devices, the second fills the array.
    if (enumerate && properties && queueFamilies && enumerate(instance, &count, nullptr) == VK_SUCCESS) {
        devices.resize(count);
        if (enumerate(instance, &count, devices.data()) != VK_SUCCESS)
            count = 0;
        // The second call may write fewer entries than were announced, so the list is cut to what
        // was filled. After a failure it becomes empty.
        devices.resize(count);
    }
    for (uint32_t i = 0; i < devices.size(); ++i) {
        VkPhysicalDeviceProperties p;
        properties(devices[i], &p);
        uint32_t familyCount = 0;
        queueFamilies(devices[i], &familyCount, nullptr);
        std::vector<VkQueueFamilyProperties> families(familyCount);
        queueFamilies(devices[i], &familyCount, families.data());
        const QueueChoice c = chooseFamily(families, VK_QUEUE_COMPUTE_BIT, VK_QUEUE_GRAPHICS_BIT);
        const QueueChoice g = chooseFamily(families, VK_QUEUE_GRAPHICS_BIT, 0);
        QueueChoice t = chooseFamily(families, VK_QUEUE_TRANSFER_BIT,
                                     VK_QUEUE_COMPUTE_BIT | VK_QUEUE_GRAPHICS_BIT);
        // Vulkan lets compute and graphics families leave out the transfer bit although they
        // support transfers, so the compute choice stands in when no family reports it.
        if (t.count == 0)
            t = c;
        std::fprintf(stderr, "[%u %s]  queueC=%u[%u]  queueG=%u[%u]  queueT=%u[%u]\n", i, p.deviceName,
                     c.family, c.count, g.family, g.count, t.family, t.count);
    }
    if (devices.empty())
        std::fprintf(stderr, "no Vulkan device found\n");
    // Must run before dlclose, as the function pointer leads into the loaded library.
    if (destroyInstance)
        destroyInstance(instance, nullptr);
    dlclose(loader);
    return static_cast<int>(devices.size());
}

#else

int printVulkanDevices()
{
    std::fprintf(stderr, "failed to create GPU instance: this vspipe stand-in was built without Vulkan headers\n");
    return 0;
}

#endif

} // namespace standin
