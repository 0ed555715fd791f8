// The running-instance test: the installed main program marks its top-level windows while it
// runs, and the setup must not replace its files under it.
#pragma once

// True when a top-level window carries the property that a running copy of the installed
// main program sets on its windows.
bool IsMainProgramRunning();
