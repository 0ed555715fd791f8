#include "app/WindowsVersion.h"

#include <windows.h>

static_assert(sizeof(OSVERSIONINFOA) == 148);

bool IsWindows2000OrLater() {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExA(&info)) return false;
    return info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion > 4;
}
