// Drives that come and go while programs run: Wine's mount manager defines or removes a drive
// letter the way its configuration tool does, and GetLogicalDrives of running programs follows.
#pragma once

#include <string>

namespace testsupport {

enum class TDriveType { Fixed, Removable, Cd, Network };

// The drive shows unixFolder (absolute, or relative to the prefix's dosdevices folder, as
// "unc/server/share" is); its label is the folder's ".windows-label" at this moment.
bool MountDrive(char letter, const std::string& unixFolder, TDriveType type);
bool UnmountDrive(char letter);

// A drive letter unused by the prefix and by the other tests' choices (they take Q: to Y:).
char FreeDriveLetter(char after = 'F');

// A drive that is removed again when the test ends, however it ends.
class TMountedDrive {
  public:
    TMountedDrive(char letter, const std::string& unixFolder, TDriveType type);
    ~TMountedDrive();
    TMountedDrive(const TMountedDrive&) = delete;
    TMountedDrive& operator=(const TMountedDrive&) = delete;
    bool Mounted() const { return IsMounted; }
    char Letter() const { return DriveLetter; }
    // Removes it now (a test of a vanishing drive).
    void Unmount();

  private:
    char DriveLetter;
    bool IsMounted;
};

} // namespace testsupport
