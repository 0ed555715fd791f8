// The process state that start-up sets for the whole run, read back in the process itself.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/Startup.h"

namespace {

// A drive without its disk must answer "not ready" to the drive box, the folder list and the
// copy, never with the system's "No disk" box: critical errors stay off after start-up. Asked of
// a silent help run, which starts up fully and then has nothing to do.
TEST(Startup, CriticalErrorBoxesStayOffAfterStartUp) {
    SetErrorMode(0);
    EXPECT_EQ(0, RunSetup("setup.exe /S /?"));
    const UINT mode = SetErrorMode(0);
    EXPECT_EQ(static_cast<UINT>(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX),
              mode & (SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX));
    // The silent run's own filter of unhandled exceptions stays out of the test program.
    EXPECT_NE(nullptr, SetUnhandledExceptionFilter(nullptr)) << "a silent run ends crashes itself";
}

} // namespace
