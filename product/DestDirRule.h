// The tidying of a destination that a user typed or picked, or an administrator gave: what is
// installed into is always an absolute product folder, never a drive root, the Program Files
// folder itself, or a relative path. The destination page and the silent run share it.
#pragma once

#include <string>

// The drive that stands in while no drive is chosen: the Program Files drive, else the Windows
// drive, else c; in lower case, as the drive box shows drives. programFiles: the shell's Program
// Files folder (empty when it has none).
char ProgramFilesDrive(const std::string& programFiles);

// text tidied: blanks around it dropped; a text without a drive part replaced by drive + ":";
// "C:Apps" made "C:\Apps"; one final backslash dropped; a drive root or the Program Files
// folder itself given "\Sarvello".
std::string TidyDestDir(const std::string& text, char drive, const std::string& programFiles);
