// The tidying of a destination that a user typed or picked, or an administrator gave: what is
// installed into is always an absolute product folder, never a drive root, the Program Files
// folder itself, or a relative path. The destination page and the silent run share it.
#pragma once

#include <string>

#include "product/FolderLayout.h"

// The drive that stands in when no drive is chosen: the Program Files drive in lower case, as
// the drive box shows drives ("c:" when the shell cannot say).
std::string ProgramFilesDrive(const TShellFolderLookup& shellFolder = SystemShellFolders());

// text tidied; drive ("d:") is what a text without a drive part is put on.
std::string TidyDestDir(const std::string& text, const std::string& drive,
                        const TShellFolderLookup& shellFolder = SystemShellFolders());
