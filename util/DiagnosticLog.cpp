#include "util/DiagnosticLog.h"

#include "util/Lock.h"
#include "util/ScopedWin.h"
#include "util/WideText.h"

#include <windows.h>

#include <atomic>
#include <mutex>

namespace {

// The worker writes lines while the user-interface thread does too.
TLock LogLock;
win::UniqueFile LogFile;
std::atomic<bool> LogOpen{false};

// "hh:mm:ss.mmm ". Written digit by digit: snprintf would bring the C99 printf of the runtime,
// with its floating-point conversions, into the setup (about 25 KB).
std::string TimeStamp(const SYSTEMTIME& t) {
    char stamp[] = "00:00:00.000 ";
    const auto put = [&stamp](int at, unsigned value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            stamp[at + i] = static_cast<char>('0' + value % 10);
    };
    put(0, t.wHour, 2);
    put(3, t.wMinute, 2);
    put(6, t.wSecond, 2);
    put(9, t.wMilliseconds, 3);
    return stamp;
}

} // namespace

bool OpenDiagnosticLog(const std::string& path, std::string& problem) {
    std::lock_guard<TLock> lock(LogLock);
    // Readable by others while it is written: an administrator may watch it.
    win::UniqueFile file(CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        problem = WindowsErrorText(GetLastError());
    } else if (GetFileType(file.get()) != FILE_TYPE_DISK) {
        // "NUL", "CON", a pipe: every line would vanish or block, and nobody would have a log.
        problem = "not a file on a disk";
        file.reset();
    } else {
        // UTF-8 with its byte-order mark, so that every name in it reads right in any editor.
        static const char Bom[] = "\xEF\xBB\xBF";
        DWORD written = 0;
        WriteFile(file.get(), Bom, 3, &written, nullptr);
    }
    LogFile = std::move(file);
    LogOpen.store(static_cast<bool>(LogFile));
    return LogOpen.load();
}

bool OpenDiagnosticLog(const std::string& path) {
    std::string problem;
    return OpenDiagnosticLog(path, problem);
}

bool DiagnosticLogOpen() {
    return LogOpen.load(std::memory_order_relaxed);
}

void DiagnosticLine(const std::string& text) {
    if (!DiagnosticLogOpen()) return;
    SYSTEMTIME t;
    GetLocalTime(&t);
    const std::string line = TimeStamp(t) + text + "\r\n";
    std::lock_guard<TLock> lock(LogLock);
    if (!LogFile) return;
    DWORD written = 0;
    WriteFile(LogFile.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

void CloseDiagnosticLog() {
    std::lock_guard<TLock> lock(LogLock);
    LogOpen.store(false);
    LogFile.reset();
}

void DiagnosticFailure(const std::string& what, unsigned long error) {
    DiagnosticLine("Failed: " + what + ": " + WindowsErrorText(error));
}

void EndProcessAfterFault(const char* what, unsigned exitCode) noexcept {
    // No lock: the fault may have come while this thread, or a stuck one, held it; a single
    // WriteFile of one line does not interleave with another.
    if (LogOpen.load(std::memory_order_relaxed) && LogFile) {
        SYSTEMTIME t;
        GetLocalTime(&t);
        char line[320];
        std::size_t n = 0;
        const auto put = [&](unsigned value, int digits) {
            for (int i = digits - 1; i >= 0; --i, value /= 10)
                line[n + static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
            n += static_cast<std::size_t>(digits);
        };
        put(t.wHour, 2);
        line[n++] = ':';
        put(t.wMinute, 2);
        line[n++] = ':';
        put(t.wSecond, 2);
        line[n++] = '.';
        put(t.wMilliseconds, 3);
        line[n++] = ' ';
        for (const char* c = what; *c && n < sizeof line - 2; ++c)
            line[n++] = *c;
        line[n++] = '\r';
        line[n++] = '\n';
        DWORD written = 0;
        WriteFile(LogFile.get(), line, static_cast<DWORD>(n), &written, nullptr);
    }
    TerminateProcess(GetCurrentProcess(), exitCode);
    // TerminateProcess of the own process does not return; should it, nothing may go on.
    for (;;)
        Sleep(INFINITE);
}

std::string WindowsErrorText(unsigned long code) {
    wchar_t text[256] = {};
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                       0, text, 256, nullptr);
    std::string s = Narrow(text, length);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.'))
        s.pop_back();
    std::string result = "error " + std::to_string(code);
    if (!s.empty()) result += " (" + s + ")";
    return result;
}
