// Files of the Wine prefix as the tests see them.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// Build-tree paths are Unix paths; Wine shows the Unix root as drive Z:.
std::string WinePath(std::string unixPath);
// The Unix path of a Windows path of this prefix (Wine's own mapping); empty when there is none.
std::string UnixPath(const std::string& windowsPath);

// Runs a Unix shell command (Wine starts Unix programs given by their Unix path) and returns once
// it has succeeded; false when it failed or never ended. windowsFolder: an existing folder of
// the prefix where the command may leave a marker file for a moment.
bool RunUnixShell(const std::string& command, const std::string& windowsFolder);
// A symbolic link made on the Unix side, as Wine shows a junction or symbolic link (a link to a
// folder carries FILE_ATTRIBUTE_REPARSE_POINT). target: a Windows path of this prefix, or a Unix
// path (beginning with "/") for a link that may lead nowhere. True once the link is made.
bool MakeUnixLink(const std::string& target, const std::string& link);
// Removes the link itself, never what it leads to (Wine's RemoveDirectoryA on a link to a folder
// removes the folder it leads to).
bool RemoveUnixLink(const std::string& link);

// Every file and folder in a folder tree, appended to out, so that a test can tell that nothing
// was written.
void ListTree(const std::string& folder, std::vector<std::string>& out);

// A file's bytes, read while others may still have it open; "<missing>" when it cannot be opened.
std::string ReadBytes(const std::string& path);
// Lines that each end in CR LF; a last line without one is kept as "<unterminated>...".
std::vector<std::string> CrLfLines(const std::string& text);

} // namespace testsupport
