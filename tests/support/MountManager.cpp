/*
 * Defines and removes drive letters by sending one request to the mount manager device. Define
 * packs a TUnixDrive header and the Unix folder string into one buffer for DeviceIoControl.
 * MountDrive turns the drive kind into a Windows drive type, UnmountDrive sends the same request
 * with no folder, and TMountedDrive pairs the two so that the letter goes away with the object.
 */
#include "tests/support/MountManager.h"

#include "util/ScopedWin.h"

#include <windows.h>

#include <winioctl.h>

#include <cstring>
#include <vector>

namespace testsupport {

namespace {

// Wine's private request to its mount manager (not a Windows interface); this layout is the
// one of Wine 8.
constexpr DWORD DefineUnixDrive =
    CTL_CODE('m', 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);

struct TUnixDrive { // followed by the strings the offsets point at
    ULONG Size, Type, FsType; // FsType: 0 NTFS, 1 FAT, 2 FAT32, 3 ISO9660
    DWORD Serial;
    ULONGLONG UnixDev;
    WCHAR Letter;
    USHORT MountPoint, Device, Label; // byte offsets from the start, 0 = none
};

bool Define(char letter, const char* unixFolder, UINT type) {
    // The buffer holds the header and then the folder with its terminator; a null folder leaves
    // the header alone. The vector zero-fills it, so Serial, UnixDev, Device and Label stay 0.
    std::vector<char> buffer(sizeof(TUnixDrive) + (unixFolder ? std::strlen(unixFolder) + 1 : 0));
    auto* drive = reinterpret_cast<TUnixDrive*>(buffer.data());
    drive->Size = static_cast<ULONG>(buffer.size());
    // Setting bit 0x20 lower-cases an ASCII letter: 'F' becomes 'f'.
    drive->Letter = static_cast<WCHAR>(letter | 0x20);
    drive->Type = type;
    // A CD gets ISO9660, a removable drive FAT, and every other type NTFS.
    drive->FsType = type == DRIVE_CDROM ? 3 : type == DRIVE_REMOVABLE ? 1 : 0;
    if (unixFolder) {
        // The offset counts from the buffer's start, so the folder sits just past the header.
        drive->MountPoint = sizeof(TUnixDrive);
        std::strcpy(buffer.data() + drive->MountPoint, unixFolder);
    }
    win::UniqueFile manager(CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        0, nullptr));
    if (!manager) return false;
    DWORD returned = 0;
    return DeviceIoControl(manager.get(), DefineUnixDrive, buffer.data(),
                           static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr) != 0;
}

} // namespace

bool MountDrive(char letter, const std::string& unixFolder, TDriveType type) {
    const UINT kinds[] = {DRIVE_FIXED, DRIVE_REMOVABLE, DRIVE_CDROM, DRIVE_REMOTE};
    return Define(letter, unixFolder.c_str(), kinds[static_cast<int>(type)]);
}

bool UnmountDrive(char letter) {
    return Define(letter, nullptr, DRIVE_NO_ROOT_DIR);
}

char FreeDriveLetter(char after) {
    const DWORD mask = GetLogicalDrives();
    // Bit n of the mask is drive 'A' + n; with after = 'F' it tries G: to P: and gives '\0' when
    // all are taken.
    for (char letter = static_cast<char>(after + 1); letter < 'Q'; ++letter)
        if (!(mask & (1u << (letter - 'A')))) return letter;
    return '\0';
}

TMountedDrive::TMountedDrive(char letter, const std::string& unixFolder, TDriveType type)
    : DriveLetter(letter), IsMounted(letter && MountDrive(letter, unixFolder, type)) {}

TMountedDrive::~TMountedDrive() {
    Unmount();
}

void TMountedDrive::Unmount() {
    if (IsMounted) UnmountDrive(DriveLetter);
    // A second call, or the destructor after an explicit Unmount, then removes nothing.
    IsMounted = false;
}

} // namespace testsupport
