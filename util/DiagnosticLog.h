// The diagnostic log an administrator asks for with /LOG=: what the setup did and what went
// wrong, one time-stamped line each, written at once so that a run that ends badly still leaves
// it. Without /LOG= it is never opened and nothing is written; "Install.log" is another thing.
#pragma once

#include <string>

// Exit codes of a process that met a fault of its own, in both modes.
inline constexpr unsigned FaultExitCode = 3; // the runtime gave up (terminate, no thread record)
inline constexpr unsigned CrashExitCode = 5; // an exception nothing handled, in a silent run

// Creates (or empties) the file, UTF-8 with a byte-order mark. False when it cannot be created, or is no file on a disk (a
// device, a pipe): the log then stays closed, and problem says why.
bool OpenDiagnosticLog(const std::string& path, std::string& problem);
// The same where nobody is told why (tests of other parts that only need a log).
bool OpenDiagnosticLog(const std::string& path);
bool DiagnosticLogOpen();
// Appends "hh:mm:ss.mmm text" and CR LF while the log is open; from any thread.
void DiagnosticLine(const std::string& text);
void CloseDiagnosticLog();
// "Failed: <what>: error <code> (<text of the system>)": a step that went wrong, told whether or
// not anything else comes of it.
void DiagnosticFailure(const std::string& what, unsigned long error);
// The end of a process whose runtime cannot go on: one line, written without allocating, then
// the process ends at once with exitCode. Never a box of the runtime or the system.
[[noreturn]] void EndProcessAfterFault(const char* what, unsigned exitCode) noexcept;
// "error 32 (text of the system)" for a Windows error code.
std::string WindowsErrorText(unsigned long code);
