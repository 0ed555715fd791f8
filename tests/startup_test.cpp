// The process state that start-up sets for the whole run, and how a process that meets a fault of
// its own ends: read back in the process itself, or in a child of this test that meets it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>
#include <string>

#include "app/Startup.h"
#include "util/DiagnosticLog.h"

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

// The same path in the test and in the child that runs the statement (which has another id).
std::string LogPath(const char* name) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    return std::string(temp) + name + ".log";
}

std::string ReadAll(const std::string& path) {
    std::string text;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    CloseHandle(file);
    return text;
}

// What std::terminate runs ends the process through Windows with exit code 3 and a line, never
// through the C runtime's abort(), whose box would hang an unattended run.
TEST(FaultExitDeathTest, TerminateEndsWithThreeAndALine) {
    const std::string log = LogPath("sarvello-terminate");
    EXPECT_EXIT(
        {
            std::string problem;
            if (!OpenDiagnosticLog(log, problem)) std::exit(99);
            std::terminate();
        },
        testing::ExitedWithCode(3), "");
    EXPECT_NE(std::string::npos, ReadAll(log).find("The runtime ended the setup")) << ReadAll(log);
    DeleteFileA(log.c_str());
}

// In a silent run an exception that nothing handles ends the process with exit code 5 and a line
// that names it, instead of the system's crash dialog.
TEST(FaultExitDeathTest, SilentRunEndsAnUnhandledExceptionWithFive) {
    const std::string log = LogPath("sarvello-crash");
    EXPECT_EXIT(
        {
            if (RunSetup("setup.exe /S /? \"/LOG=" + log + "\"") != 0) std::exit(98);
            std::string problem;
            if (!OpenDiagnosticLog(log, problem)) std::exit(99);
            RaiseException(0xE0534152, EXCEPTION_NONCONTINUABLE, 0, nullptr);
        },
        testing::ExitedWithCode(5), "");
    EXPECT_NE(std::string::npos, ReadAll(log).find("Unhandled exception 0xE0534152"))
        << ReadAll(log);
    DeleteFileA(log.c_str());
}

} // namespace
