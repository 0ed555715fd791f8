// The one place where the setup's text meets Windows' text. Inside, every text is UTF-8 in a
// std::string; Windows is called through its wide (UTF-16) functions, converted here. Two stored
// files stay in the system's ANSI code page for the installed program, which reads them as ANSI:
// those conversions are here too.
#pragma once

#include <string>

// UTF-8 to UTF-16 and back. Text that is not valid UTF-8 gets U+FFFD for the broken bytes.
std::wstring Widen(const std::string& text);
std::string Narrow(const wchar_t* text);
std::string Narrow(const wchar_t* text, std::size_t length);
inline std::string Narrow(const std::wstring& text) {
    return Narrow(text.data(), text.size());
}

// The system's ANSI code page (CP_ACP): what ANSI programs read.
// True when every character of text has its own form there (no replacement, no best fit).
bool AnsiHolds(const std::string& text);
// The code page's form; a character it cannot hold becomes its default character ("?").
std::string AnsiFromUtf8(const std::string& text);
std::string Utf8FromAnsi(const std::string& text);

// The process's command line (GetCommandLineW).
std::string CommandLineText();
// A message box through MessageBoxW; caption nullptr gives the system's "Error".
int ShowMessageBox(void* owner, const std::string& text, const char* caption, unsigned type);
