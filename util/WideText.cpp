/*
 * Converts text between the setup's UTF-8 strings and Windows' UTF-16 and ANSI code page forms.
 * Each conversion first asks the API for the needed length, sizes the buffer to it, then converts
 * into it; a length query that fails gives empty text. The ANSI direction goes through UTF-16 with
 * best fit off, so a character without its own form in the code page is reported as lost rather
 * than swapped for a look-alike. The last two functions only convert at the call boundary.
 */
#include "util/WideText.h"

#include <windows.h>

std::wstring Widen(const std::string& text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    // The exact length is passed, not -1, so no terminating zero is counted: "abc" gives needed 3
    // and the wstring holds just the three characters.
    const int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    if (needed <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), needed);
    return wide;
}

std::string Narrow(const wchar_t* text, std::size_t count) {
    if (!text || count == 0) return {};
    const int length = static_cast<int>(count);
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return {};
    std::string narrow(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, narrow.data(), needed, nullptr, nullptr);
    return narrow;
}

std::string Narrow(const wchar_t* text) {
    // A null pointer gives empty text before wcslen could read it.
    return text ? Narrow(text, wcslen(text)) : std::string();
}

namespace {

// The code page's form of wide text; lost is set when a character had to be replaced. No best
// fit: "Ł" must not quietly become "L" and name another file.
std::string AnsiFromWide(const std::wstring& wide, bool& lost) {
    lost = false;
    if (wide.empty()) return {};
    // A system whose ANSI code page is UTF-8 holds everything (and refuses the lost flag).
    if (GetACP() == CP_UTF8) return Narrow(wide);
    const int length = static_cast<int>(wide.size());
    BOOL usedDefault = FALSE;
    const int needed = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), length,
                                           nullptr, 0, nullptr, &usedDefault);
    // A failed length query counts as lost, so AnsiHolds answers false for text the code page
    // could not take at all.
    if (needed <= 0) {
        lost = true;
        return {};
    }
    std::string ansi(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), length, ansi.data(), needed,
                        nullptr, &usedDefault);
    lost = usedDefault != FALSE;
    return ansi;
}

} // namespace

bool AnsiHolds(const std::string& text) {
    bool lost = false;
    // Only the loss flag matters here; the converted text is dropped.
    AnsiFromWide(Widen(text), lost);
    return !lost;
}

std::string AnsiFromUtf8(const std::string& text) {
    bool lost = false;
    return AnsiFromWide(Widen(text), lost);
}

std::string Utf8FromAnsi(const std::string& text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int needed = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    if (needed <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), needed);
    return Narrow(wide);
}

std::string CommandLineText() {
    return Narrow(GetCommandLineW());
}

int ShowMessageBox(void* owner, const std::string& text, const char* caption, unsigned type) {
    // The caption lives in a local so that its buffer outlives the MessageBoxW call; nullptr is
    // passed through as nullptr.
    const std::wstring wideCaption = caption ? Widen(caption) : std::wstring();
    return MessageBoxW(static_cast<HWND>(owner), Widen(text).c_str(),
                       caption ? wideCaption.c_str() : nullptr, type);
}
