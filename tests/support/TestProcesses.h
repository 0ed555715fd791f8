// Processes of this Wine prefix found by the program file they run.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace testsupport {

// Every running process whose program file is image (a full path; case aside).
std::vector<DWORD> ProcessesOfImage(const std::string& image);
// Closes the windows of every such process, waits for it to end, and ends it by force when it
// does not (bounded waits).
void EndProcessesOfImage(const std::string& image);

} // namespace testsupport
