// The diagnostic log an administrator asks for with /LOG=: what the setup did and what went
// wrong, one time-stamped line each, written at once so that a run that ends badly still leaves
// it. Without /LOG= it is never opened and nothing is written; "Install.log" is another thing.
#pragma once

#include <string>

// Creates (or empties) the file, UTF-8 with a byte-order mark; false when it cannot be created, and the log then stays closed.
bool OpenDiagnosticLog(const std::string& path);
bool DiagnosticLogOpen();
// Appends "hh:mm:ss.mmm text" and CR LF while the log is open; from any thread.
void DiagnosticLine(const std::string& text);
void CloseDiagnosticLog();
// "error 32 (text of the system)" for a Windows error code.
std::string WindowsErrorText(unsigned long code);
