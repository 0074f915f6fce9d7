#include "app/startupchecks.h"

#include "platform/system.h"

namespace {
std::optional<QString> &injected()
{
    static std::optional<QString> name;
    return name;
}
} // namespace

QString missingTlsLibrary()
{
    return injected() ? *injected() : platform::missingTlsDependency();
}

void injectMissingTlsLibrary(const std::optional<QString> &name)
{
    injected() = name;
}
