/*
 * Tells whether the running Windows is NT-based with a major version above 4.
 */
#include "app/WindowsVersion.h"

#include <windows.h>

static_assert(sizeof(OSVERSIONINFOW) == 276);

bool IsWindows2000OrLater() {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExW(&info)) return false;
    return info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion > 4;
}
