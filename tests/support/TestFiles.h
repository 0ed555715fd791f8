// Files of the Wine prefix as the tests see them.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// Build-tree paths are Unix paths; Wine shows the Unix root as drive Z:.
std::string WinePath(std::string unixPath);
// The Unix path of a Windows path of this prefix (Wine's own mapping); empty when there is none.
std::string UnixPath(const std::string& windowsPath);

// Every file and folder in a folder tree, appended to out, so that a test can tell that nothing
// was written.
void ListTree(const std::string& folder, std::vector<std::string>& out);

// A file's bytes, read while others may still have it open; "<missing>" when it cannot be opened.
std::string ReadBytes(const std::string& path);
// Lines that each end in CR LF; a last line without one is kept as "<unterminated>...".
std::vector<std::string> CrLfLines(const std::string& text);

} // namespace testsupport
