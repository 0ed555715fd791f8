/*
 * Implements the robot's helpers on top of Win32. A setup path is stored once and read back by the
 * tests. Windows are found and their texts read through message calls, and synthetic input is
 * posted to the focused control of the target window's thread, so each input call returns before
 * that thread handles it. TProcess builds the child's environment from the robot's own, lets extra
 * entries override same-named ones, and kills a child that still runs when it is destroyed.
 * WaitForDialog polls for a #32770 window, then reads its title, message and visible button
 * captions.
 */
#include "tests/e2e/Robot.h"

#include "tests/support/TestWindows.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace robot {

namespace {
// Empty until SetSetupPath is called.
std::string TheSetupPath;
}

std::string SetupPath() {
    return TheSetupPath;
}

void SetSetupPath(const std::string& path) {
    std::string p = path;
    // A Unix absolute path is mapped onto the Z: drive, so "/home/a/setup.exe" becomes
    // "Z:\home\a\setup.exe"; any other path is kept as given.
    if (!p.empty() && p[0] == '/') {
        std::replace(p.begin(), p.end(), '/', '\\');
        p = "Z:" + p;
    }
    TheSetupPath = p;
}

std::string Text(HWND wnd) {
    // Texts longer than 4095 UTF-16 units are cut. A null window, or one hung past the 5-second
    // timeout, leaves the buffer empty and gives "".
    wchar_t buf[4096] = {};
    if (wnd)
        SendMessageTimeoutW(wnd, WM_GETTEXT, std::size(buf), reinterpret_cast<LPARAM>(buf),
                            SMTO_ABORTIFHUNG, 5000, nullptr);
    // With length -1 the count includes the terminating null, so "OK" gives n = 3.
    const int n = WideCharToMultiByte(CP_UTF8, 0, buf, -1, nullptr, 0, nullptr, nullptr);
    // At least one byte, so the resize below cannot underflow when the conversion fails and n is
    // 0.
    std::string text(n > 0 ? static_cast<std::size_t>(n) : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, buf, -1, text.data(), n, nullptr, nullptr);
    text.resize(text.size() - 1);
    return text;
}

namespace {
struct TFindId {
    int Id;
    HWND Found;
};
// Returning FALSE stops the enumeration, so the first matching descendant in enumeration order
// wins.
BOOL CALLBACK FindIdProc(HWND wnd, LPARAM param) {
    auto* f = reinterpret_cast<TFindId*>(param);
    if (GetDlgCtrlID(wnd) != f->Id) return TRUE;
    f->Found = wnd;
    return FALSE;
}
} // namespace

HWND FindById(HWND parent, int id) {
    TFindId f{id, nullptr};
    EnumChildWindows(parent, FindIdProc, reinterpret_cast<LPARAM>(&f));
    return f.Found;
}

HWND FindTopLevel(DWORD processId, const char* className) {
    return testsupport::FindVisibleTopLevel(processId, className);
}

HWND FocusOf(HWND wnd) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    // The focus is taken from the thread that owns wnd, which may belong to another process.
    return GetGUIThreadInfo(GetWindowThreadProcessId(wnd, nullptr), &info) ? info.hwndFocus
                                                                           : nullptr;
}

void Click(HWND button) {
    PostMessageA(button, BM_CLICK, 0, 0);
}

void PressKey(HWND wnd, WPARAM key) {
    HWND target = FocusOf(wnd);
    if (!target) target = wnd;
    PostMessageA(target, WM_KEYDOWN, key, 1);
    // The key-up lParam sets the previous-state and transition bits and keeps a repeat count of 1.
    PostMessageA(target, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
}

void TypeText(HWND wnd, const std::string& text) {
    HWND target = FocusOf(wnd);
    if (!target) target = wnd;
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    // A keyboard layout of the script types these units: the wide call leaves them as they are
    // (through an ANSI message loop, a letter outside the code page would come as "?").
    for (const wchar_t unit : wide)
        PostMessageW(target, WM_CHAR, unit, 1);
}

void PressAlt(HWND wnd, char letter) {
    HWND target = FocusOf(wnd);
    if (!target) target = wnd;
    // The context bit (29) marks the Alt key as held.
    PostMessageA(target, WM_SYSCHAR, static_cast<WPARAM>(letter), 1 << 29);
}

TProcess::TProcess(const std::string& exe, const std::vector<std::string>& extraEnv,
                   const std::string& arguments) {
    // The robot's environment plus the extra entries, as one block.
    std::string env;
    // The block holds null-terminated entries and ends with an empty one, which stops the loop.
    if (char* block = GetEnvironmentStringsA()) {
        for (const char* p = block; *p; p += std::strlen(p) + 1) {
            const std::string entry = p;
            bool replaced = false;
            for (const auto& e : extraEnv) {
                const auto eq = e.find('=');
                // Names are compared case-insensitively with the '=' included, so "TEMP=" drops
                // "temp=…" but not "TEMPDIR=…". An extra entry without '=' gives eq = npos and
                // replaces nothing.
                if (entry.size() > eq &&
                    lstrcmpiA(entry.substr(0, eq + 1).c_str(), e.substr(0, eq + 1).c_str()) == 0)
                    replaced = true;
            }
            if (!replaced) env += entry + '\0';
        }
        FreeEnvironmentStringsA(block);
    }
    for (const auto& e : extraEnv)
        env += e + '\0';
    // The second null ends the block.
    env += '\0';

    // The program path is quoted so that spaces in it stay one argument; CreateProcessA needs a
    // writable command-line buffer.
    std::string cmd = "\"" + exe + "\"";
    if (!arguments.empty()) cmd += " " + arguments;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    // On failure Info is cleared, so Started() is false and the destructor and WaitForExit do
    // nothing.
    if (!CreateProcessA(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, env.data(), nullptr,
                        &si, &Info))
        Info = {};
}

TProcess::~TProcess() {
    if (!Info.hProcess) return;
    if (WaitForSingleObject(Info.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(Info.hProcess, 99);
        WaitForSingleObject(Info.hProcess, 5000);
    }
    CloseHandle(Info.hThread);
    CloseHandle(Info.hProcess);
}

DWORD TProcess::WaitForExit(DWORD timeoutMs) {
    // STILL_ACTIVE stands both for a process that never started and for a wait that timed out.
    if (!Info.hProcess) return STILL_ACTIVE;
    if (WaitForSingleObject(Info.hProcess, timeoutMs) != WAIT_OBJECT_0) return STILL_ACTIVE;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(Info.hProcess, &code);
    return code;
}

TDialog WaitForDialog(DWORD processId) {
    TDialog d;
    // If no dialog appears within the default 15 s, the result has a null Wnd and empty texts.
    if (!WaitUntil([&] { return (d.Wnd = FindTopLevel(processId, "#32770")) != nullptr; }))
        return d;
    // The dialog is visible once its controls exist; give the layout a moment to finish.
    WaitUntil([&] { return GetDlgItem(d.Wnd, 0xFFFF) != nullptr; }, 2000);
    d.Title = Text(d.Wnd);
    d.Text = Text(GetDlgItem(d.Wnd, 0xFFFF));
    std::vector<std::pair<LONG, std::string>> buttons;
    // Only direct children are walked.
    for (HWND c = GetWindow(d.Wnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[32] = {};
        GetClassNameA(c, cls, sizeof cls);
        if (lstrcmpiA(cls, "Button") != 0 || !IsWindowVisible(c)) continue;
        RECT r;
        GetWindowRect(c, &r);
        buttons.emplace_back(r.left, Text(c));
    }
    // The pairs sort by left edge, so the captions run left to right; equal edges fall back to
    // caption order.
    std::sort(buttons.begin(), buttons.end());
    for (auto& b : buttons)
        d.Buttons.push_back(b.second);
    return d;
}

} // namespace robot
