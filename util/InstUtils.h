// Path, folder, file, temporary-file, shell-folder, drive and size operations that every other
// part of the setup uses. Texts are UTF-8 (util/WideText.h meets Windows); nothing here throws
// to its caller.
#pragma once

#include <cstdint>
#include <string>

// --- paths (platform-neutral rules) ---------------------------------------------------------
// Empty stays empty; a final "/" or "\" becomes "\"; otherwise "\" is appended.
void AppendBackslash(std::string& s);
std::string JoinPath(const std::string& folder, const std::string& name);
char LastChar(const std::string& s);  // '\0' for empty text
void DeleteFirstChar(std::string& s); // empty stays empty
void DeleteLastChar(std::string& s);  // empty stays empty
// "C:" for "C:\x", "\\server\share" for "\\server\share\x", else empty.
std::string DrivePart(const std::string& path);

// --- Win32 ----------------------------------------------------------------------------------
// Equal after both are upper-cased by the user locale (CharUpperBuffW); lengths must match.
bool EqualNoCase(const std::string& a, const std::string& b);
std::string GetCurrentFolder();
void PushCurrentFolder();
void PopCurrentFolder();
// True only for an existing folder written as the platform reports a current folder (absolute,
// "\" separators, no "." or ".." parts), case aside. Leaves the current folder alone, so any
// thread may ask.
bool FolderExists(const std::string& path);
// The user's temporary folder (the documents folder when that is missing), ending in "\".
std::string GetTempFolder();
std::string TempFilePrefix();
// "<temp>~SarvelloWordProcessorSetup<n>.tmp".
std::string TempFileName(unsigned long n);
// The first such name no file has; the file is not created. A name can still be taken by what
// the search does not see (a link to nothing): whoever writes there creates the file CREATE_NEW.
std::string NewTempFileName();
// Removes every entry of the temporary folder whose name begins with the prefix (case counts).
// Links are left alone, as in DeleteFolderTree.
void DeleteTempFiles();
// Creates the folder and its missing parents, outermost first, recording "Made Dir: " + the
// level's path for each level that CreateDirectoryW really created.
void ForceFolders(const std::string& path);
// Deletes the folder with everything in it. A junction or symbolic link (the attribute
// FILE_ATTRIBUTE_REPARSE_POINT), the folder itself or any entry below, is neither entered nor
// removed; the diagnostic log names it.
void DeleteFolderTree(const std::string& path);
// Attributes (of GetFileAttributesW or a search) that mark a junction or symbolic link.
bool IsLink(unsigned long attributes);
// Writes the diagnostic line that names a link the setup did not delete.
void LeaveLinkAlone(const std::string& path);
// The file's whole content becomes text (created or truncated). False when it could not be
// written in full; GetLastError then says why.
bool WriteTextFile(const std::string& fileName, const std::string& text);
// The file's whole content becomes content, written to a new file in the same folder first and
// then put in the file's place, so that the old content stays whole unless the new one is on
// disk in full. False when the file was not replaced (read-only, held open by another program,
// disk full, ...): it is then as it was, nothing is left beside it, and GetLastError says why.
bool ReplaceFileContent(const std::string& path, const std::string& content);
// The whole content of a file; false when it cannot be opened or read in full (up to 2 GiB).
bool ReadTextFile(const std::string& fileName, std::string& text);
// True for an existing file; a folder of that name counts as none.
bool FileExistsAt(const std::string& path);
// Deletes the file; failures are ignored.
void DeleteFileText(const std::string& path);
// The path as a file in the system's ANSI code page names it, for the two logs the installed
// program reads: a component the code page cannot hold becomes its short (8.3) name where the
// item exists and the volume has one, else the code page's lossy form ("?"). Unchanged for a
// path the code page holds; otherwise the diagnostic log names the path in full.
std::string AnsiPathForm(const std::string& path);
// The existing item's short (8.3) path; empty when the system gives none.
std::string ShortPathText(const std::string& path);
// Last write in local time at the 2-second precision of a DOS date; "now" for a missing file.
double GetFileWriteDate(const std::string& fileName);
// Without a final backslash; empty when the shell has no such folder.
std::string GetShellFolder(int csidl);

// A program started as WinExec starts it (shown), through the wide call, and waited for as
// WinExec waits (until it is ready for input or has ended, at most 30 s from its start) when
// its owner goes: whatever the owner's scope does meanwhile runs beside the program's start-up,
// and nothing after the scope can find the program unready or forget the wait. The command line
// begins with the quoted program path; an ANSI program reads its command line in the system's
// code page, so a path the code page cannot hold is passed in its short (8.3) form where the
// volume has one. When it could not be started, Started() is false and the diagnostic log
// names what ("starting the main program") and the system's reason.
class TStartedProgram {
  public:
    TStartedProgram(const std::string& commandLine, const std::string& what);
    ~TStartedProgram();
    TStartedProgram(const TStartedProgram&) = delete;
    TStartedProgram& operator=(const TStartedProgram&) = delete;

    bool Started() const { return Process != nullptr; }

  private:
    void* Process = nullptr;
    unsigned long StartTick = 0;
};

// Starts a program and waits for it as above before returning; false when it could not be
// started.
bool StartProgram(const std::string& commandLine, const std::string& what);

// Program start and end: safe DLL search and the shell-folder lookup; the end also ends OLE
// (util/Ole.h) when it was started.
void StartUpShell();
void ShutDownShell();

// --- drives and sizes -----------------------------------------------------------------------
// GetDriveTypeW of the path's drive root; DRIVE_NO_ROOT_DIR (1) for a path without a drive part.
unsigned GetDriveKind(const std::string& path);
// Removable type, or a fixed drive whose storage device reports USB, IEEE 1394 or removable media.
// Asks the system afresh every time (a drive query and a device query, about 2 ms under Wine).
bool IsRemovableDrive(const std::string& path);
// Bytes per cluster of the path's volume; 4096 when the drive is missing or not ready.
std::int32_t GetClusterSize(const std::string& path);
std::int32_t RoundToClusters(const std::string& path, std::int32_t size);
// The bytes the current user may still write on the path's drive; false when the drive cannot be
// asked (no drive part, not ready), which tells nothing about whether anything fits.
bool AvailableDiskSpace(const std::string& path, std::int64_t& available);
// Platform-neutral: size rounded up to whole clusters (signed 32-bit, truncating division).
std::int32_t RoundUpToCluster(std::int32_t size, std::int32_t clusterSize);
// Platform-neutral: the texts the wizard shows.
std::string SizeText(std::int64_t size);
std::string GroupDigits(std::int32_t number);
std::string LabelText(const std::string& text);
