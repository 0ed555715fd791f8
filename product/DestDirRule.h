// The tidying of a destination that a user typed or picked, or an administrator gave: what is
// installed into is always an absolute product folder, never a drive root, the Program Files
// folder itself, or a relative path. The destination page and the silent run share it.
#pragma once

#include <string>

// The drive that stands in while no drive is chosen: the Program Files drive, else the Windows
// drive, else c; in lower case, as the drive box shows drives. programFiles: the shell's Program
// Files folder (empty when it has none).
char ProgramFilesDrive(const std::string& programFiles);

// text tidied into an absolute product folder: blanks around it dropped, "/" read as "\", "."
// and ".." resolved, doubled separators and a final one dropped, dots and blanks at a name's end
// dropped (as Windows drops them); a text without a drive ("C:") or share ("\\server\share")
// replaced by drive + ":"; "C:Apps" read as "C:\Apps"; a drive or share root or the Program
// Files folder itself given "\Sarvello". Tidying the result again gives it back unchanged.
// Byte-wise: in UTF-8 no separator is part of another character.
std::string TidyDestDir(const std::string& text, char drive, const std::string& programFiles);

// The folder has a drive ("C:") or a share ("\\server\share") to stand on: "\\" and "\\server"
// have not.
bool HasDestDirRoot(const std::string& folder);
