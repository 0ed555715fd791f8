// Starting the installed program: the association request and the launch.
#include "util/DiagnosticLog.h"
#include "util/InstUtils.h"
#include "util/WideText.h"

#include <windows.h>

namespace {

// WinExec's wait for a started program to take input.
constexpr DWORD InputIdleTimeout = 30000;

// The command line with its quoted program path in a form the code page holds, when there is one.
std::string AnsiReadableCommandLine(const std::string& commandLine) {
    if (commandLine.size() < 2 || commandLine[0] != '"') return commandLine;
    const std::size_t close = commandLine.find('"', 1);
    if (close == std::string::npos) return commandLine;
    const std::string program = commandLine.substr(1, close - 1);
    if (AnsiHolds(program)) return commandLine;
    const std::string shortPath = ShortPathText(program);
    if (shortPath.empty() || !AnsiHolds(shortPath)) return commandLine;
    return '"' + shortPath + commandLine.substr(close);
}

} // namespace

TStartedProgram::TStartedProgram(const std::string& commandLine, const std::string& what) {
    // CreateProcessW may write into its command line.
    std::wstring line = Widen(AnsiReadableCommandLine(commandLine));
    line.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION process = {};
    // The setup turns the system's error boxes off for itself; the installed program gets
    // the system's default, or it would never tell its user of a missing disk.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_DEFAULT_ERROR_MODE,
                        nullptr, nullptr, &startup, &process)) {
        DiagnosticFailure(what + " " + commandLine, GetLastError());
        return;
    }
    CloseHandle(process.hThread);
    Process = process.hProcess;
    StartTick = GetTickCount();
}

TStartedProgram::~TStartedProgram() {
    if (!Process) return;
    // WinExec's limit, counted from the start: the time the owner spent meanwhile is part of it.
    const DWORD waited = GetTickCount() - StartTick;
    WaitForInputIdle(Process, waited < InputIdleTimeout ? InputIdleTimeout - waited : 0);
    CloseHandle(Process);
}

bool StartProgram(const std::string& commandLine, const std::string& what) {
    const TStartedProgram program(commandLine, what);
    return program.Started();
}
