// A file or folder that nobody may change, root included.
#pragma once

#include <string>

namespace testsupport {

// Wine keeps the read-only attribute as the Unix mode, which does not stop root, and the tests
// run as root. The path is therefore made immutable on the Unix side (chattr +i), which stops
// every user: a file cannot be written or replaced, a folder takes no new entries. Undone at
// destruction. Immutable stays false where that is not possible (no chattr, no right to it).
class TImmutable {
  public:
    explicit TImmutable(const std::string& path);
    ~TImmutable();
    TImmutable(const TImmutable&) = delete;
    TImmutable& operator=(const TImmutable&) = delete;
    bool Immutable = false;

  private:
    bool WaitUntilChangeable(bool changeable) const;
    std::string Path, Unix;
    bool Folder = false;
};

} // namespace testsupport
