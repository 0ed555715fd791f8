// The floor every installation is measured against: the payload's entries written from memory
// with nothing but the system calls that putting them on disk needs, one CreateFileA, WriteFile
// and SetFileTime per entry. The copy benchmark runs it in process; floor_install.exe runs it as
// a whole program (inflate once, then this) for the silent installation's benchmark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TAttachedFiles;

// Where an installation puts an entry. Layouts: "flat" (every entry under its own name below
// folder), "setup" (the portable layout: the spell checker's files in "Spellcheck\"), "ordinary"
// (the ordinary installation's: the shared files below sharedFolder, the machine's shared data
// folder of the product, the rest below folder). Both folders end in "\".
std::string EntryPath(const std::string& name, const std::string& folder, const std::string& layout,
                      const std::string& sharedFolder = {});

// Writes every entry where the layout puts it, creating the entries' folders below folder and
// sharedFolder; returns the milliseconds it took. A file system can charge very differently for
// new files in different folders, so the floor of an ordinary installation writes where it does.
double FloorRun(const TAttachedFiles& files, const std::string& folder,
                const std::string& layout = "flat", const std::string& sharedFolder = {});

// Gives every entry's file that already exists where the layout puts it a date that no entry
// carries, outside any timing: a run over an earlier run's files that leaves one out is then
// caught by the date check, as a skipped file in a fresh folder is by its absence.
void BackdateExisting(const TAttachedFiles& files, const std::string& folder,
                      const std::string& layout, const std::string& sharedFolder = {});

// The performance counter in milliseconds.
double NowMs();

// A whole file (the payload stream); empty when it cannot be read.
std::vector<std::uint8_t> ReadWholeFile(const char* path);
