// The floor every installation is measured against: the payload's entries written from memory
// with nothing but the system calls that putting them on disk needs, one CreateFileA, WriteFile
// and SetFileTime per entry. The copy benchmark runs it in process; floor_install.exe runs it as
// a whole program (inflate once, then this) for the silent installation's benchmark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TAttachedFiles;

// Writes every entry below folder (ending in "\"), creating the entries' folders; returns the
// milliseconds it took.
double FloorRun(const TAttachedFiles& files, const std::string& folder);

// The performance counter in milliseconds.
double NowMs();

// A whole file (the payload stream); empty when it cannot be read.
std::vector<std::uint8_t> ReadWholeFile(const char* path);
