#include "adapters.h"

#include <future>
#include <mutex>

#ifdef Q_OS_WIN
#include <dxgi.h>
#include <windows.h>
#else
#include <vulkan/vulkan.h>
#include <dlfcn.h>
#endif

namespace platform {

namespace {
std::optional<QStringList> &injected()
{
    static std::optional<QStringList> list;
    return list;
}

std::mutex prefetchLock;
std::future<QStringList> &prefetched()
{
    static std::future<QStringList> pending;
    return pending;
}

#ifdef Q_OS_WIN
QStringList systemAdapters()
{
    QStringList names;
    IDXGIFactory1 *factory = nullptr;
    if (FAILED(CreateDXGIFactory1(__uuidof(IDXGIFactory), reinterpret_cast<void **>(&factory))))
        return names;
    IDXGIAdapter *adapter = nullptr;
    for (UINT i = 0; factory->EnumAdapters(i, &adapter) != DXGI_ERROR_NOT_FOUND; ++i) {
        DXGI_ADAPTER_DESC desc;
        if (SUCCEEDED(adapter->GetDesc(&desc)))
            names << QString::fromWCharArray(desc.Description);
        adapter->Release();
    }
    factory->Release();
    return names;
}
#else
// libvulkan is loaded at run time, so the program also starts where the
// loader is not installed (it then finds no adapter). The instance, and with
// it every driver the loader opened, is destroyed and the loader closed as
// soon as the names are read.
QStringList systemAdapters()
{
    QStringList names;
    void *lib = dlopen("libvulkan.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return names;
    auto getProc = reinterpret_cast<PFN_vkGetInstanceProcAddr>(dlsym(lib, "vkGetInstanceProcAddr"));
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
            auto enumerate = reinterpret_cast<PFN_vkEnumeratePhysicalDevices>(
                getProc(instance, "vkEnumeratePhysicalDevices"));
            auto properties = reinterpret_cast<PFN_vkGetPhysicalDeviceProperties>(
                getProc(instance, "vkGetPhysicalDeviceProperties"));
            auto destroy = reinterpret_cast<PFN_vkDestroyInstance>(
                getProc(instance, "vkDestroyInstance"));
            uint32_t count = 0;
            if (enumerate && properties && enumerate(instance, &count, nullptr) == VK_SUCCESS
                && count > 0) {
                QList<VkPhysicalDevice> devices(count);
                if (enumerate(instance, &count, devices.data()) == VK_SUCCESS) {
                    for (uint32_t i = 0; i < count; ++i) {
                        VkPhysicalDeviceProperties props{};
                        properties(devices[i], &props);
                        names << QString::fromUtf8(props.deviceName);
                    }
                }
            }
            if (destroy)
                destroy(instance, nullptr);
        }
    }
    dlclose(lib);
    return names;
}
#endif
} // namespace

QStringList graphicsAdapters()
{
    if (injected())
        return *injected();
    std::future<QStringList> pending;
    {
        const std::lock_guard<std::mutex> lock(prefetchLock);
        pending = std::move(prefetched());
    }
    return pending.valid() ? pending.get() : systemAdapters();
}

void prefetchGraphicsAdapters()
{
    if (injected())
        return;
    const std::lock_guard<std::mutex> lock(prefetchLock);
    if (!prefetched().valid())
        prefetched() = std::async(std::launch::async, systemAdapters);
}

void injectGraphicsAdapters(const std::optional<QStringList> &adapters)
{
    injected() = adapters;
}

} // namespace platform
