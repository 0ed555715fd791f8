#include "util/InstallLog.h"

#include "util/DiagnosticLog.h"
#include "util/InstUtils.h"
#include "util/Lock.h"
#include "util/ScopedWin.h"
#include "util/TextLines.h"
#include "util/WideText.h"

#include <windows.h>

#include <mutex>
#include <unordered_map>

std::unique_ptr<std::vector<std::string>> InstallLog;
std::string InstallLogPath;
bool InstallStarted = false;
std::atomic<std::int32_t> InstallLogSuspendCount{0};

namespace {

// The worker records lines while the wizard may save at exit; the list is guarded by one lock.
TLock InstallLogLock;

constexpr DWORD LineCompareFlags = NORM_IGNORECASE | SORT_STRINGSORT;

bool SameLine(const std::string& a, const std::string& b) {
    const std::wstring x = Widen(a), y = Widen(b);
    return CompareStringW(LOCALE_USER_DEFAULT, LineCompareFlags, x.data(),
                          static_cast<int>(x.size()), y.data(),
                          static_cast<int>(y.size())) == CSTR_EQUAL;
}

// The line's sort key under the same rules: lines compare equal exactly when their keys are
// equal. False when the platform gives none.
bool LineKey(const std::string& line, std::string& key) {
    key.assign(1, 'k'); // the empty line has a key too
    if (line.empty()) return true;
    const std::wstring wide = Widen(line);
    const int length = static_cast<int>(wide.size());
    // A sort key is bytes, handed back through the wide function's text pointer.
    const int size = LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | LineCompareFlags,
                                  wide.data(), length, nullptr, 0);
    if (size <= 0) return false;
    key.resize(1 + static_cast<std::size_t>(size));
    return LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | LineCompareFlags, wide.data(), length,
                        reinterpret_cast<LPWSTR>(&key[1]), size) == size;
}

// Every copied file adds a line, and comparing it with every line before it costs seconds for
// a few hundred files: the lines are found by their sort keys instead, and the comparison only
// confirms the candidates. The index follows InstallLog as others append to it.
class TLineIndex {
  public:
    // Appends the line unless the log holds it already; true when it was appended. The key
    // worked out for the search also indexes the new line, so each line is keyed once.
    bool AppendUnlessContained(std::vector<std::string>& log, const std::string& line) {
        CatchUp(log);
        std::string key;
        const bool keyed = LineKey(line, key);
        if (!keyed) {
            for (const std::string& recorded : log)
                if (SameLine(recorded, line)) return false;
        } else {
            const auto [first, last] = keys_.equal_range(key);
            for (auto it = first; it != last; ++it)
                if (SameLine(log[it->second], line)) return false;
            for (const std::size_t i : unkeyed_)
                if (SameLine(log[i], line)) return false;
        }
        log.push_back(line);
        if (keyed)
            keys_.emplace(std::move(key), indexed_);
        else
            unkeyed_.push_back(indexed_);
        ++indexed_;
        lastIndexed_ = line;
        return true;
    }
    void Clear() {
        keys_.clear();
        unkeyed_.clear();
        log_ = nullptr;
        indexed_ = 0;
        lastIndexed_.clear();
    }

  private:
    void CatchUp(const std::vector<std::string>& log) {
        // A list replaced or cut behind our back is indexed again from its start.
        if (&log != log_ || log.size() < indexed_ ||
            (indexed_ > 0 && log[indexed_ - 1] != lastIndexed_)) {
            Clear();
            log_ = &log;
        }
        std::string key;
        for (; indexed_ < log.size(); ++indexed_) {
            if (LineKey(log[indexed_], key))
                keys_.emplace(key, indexed_);
            else
                unkeyed_.push_back(indexed_);
        }
        if (indexed_ > 0) lastIndexed_ = log[indexed_ - 1];
    }

    std::unordered_multimap<std::string, std::size_t> keys_;
    std::vector<std::size_t> unkeyed_;
    const std::vector<std::string>* log_ = nullptr;
    std::size_t indexed_ = 0;
    std::string lastIndexed_;
};

TLineIndex LineIndex; // guarded by InstallLogLock
// "Install.log" was there when the log was prepared but could not be read (a scanner or a backup
// held it for a moment): its lines are not in InstallLog, and saving must not replace them.
bool EarlierLogUnread = false; // guarded by InstallLogLock

// Every line is a label and a path ("Made Dir: C:\A\"). The installed program reads the file in
// the system's ANSI code page: a line is kept in the form that the file will hold, so that a
// reinstall finds the earlier line equal to the new one.
std::string StoredLine(const std::string& line) {
    if (AnsiHolds(line)) return line;
    const std::size_t label = line.find(": ");
    if (label == std::string::npos) return Utf8FromAnsi(AnsiFromUtf8(line));
    return line.substr(0, label + 2) + AnsiPathForm(line.substr(label + 2));
}

} // namespace

void AddToInstallLog(const std::string& line) {
    if (InstallLogSuspendCount.load() != 0) return;
    const std::lock_guard<TLock> lock(InstallLogLock);
    if (!InstallLog) return;
    LineIndex.AppendUnlessContained(*InstallLog, StoredLine(line));
}

void SuspendInstallLog() {
    ++InstallLogSuspendCount;
}

void ResumeInstallLog() {
    --InstallLogSuspendCount;
}

void PrepareInstallLog(const std::string& path) {
    auto log = std::make_unique<std::vector<std::string>>();
    bool unread = false;
    if (!path.empty() && FileExistsAt(path)) {
        std::string content;
        if (ReadTextFile(path, content))
            *log = SplitLines(Utf8FromAnsi(content));
        else
            unread = true;
    }
    if (unread)
        DiagnosticLine("Install.log cannot be read now; it is read again when saved: " + path);
    {
        const std::lock_guard<TLock> lock(InstallLogLock);
        InstallLog = std::move(log);
        LineIndex.Clear();
        InstallLogPath = path;
        EarlierLogUnread = unread;
    }
    InstallStarted = true;
}

bool SaveInstallLog() {
    std::vector<std::string> lines;
    std::string path;
    bool unread;
    {
        const std::lock_guard<TLock> lock(InstallLogLock);
        if (!InstallStarted || !InstallLog || InstallLogPath.empty()) return true;
        lines = *InstallLog;
        path = InstallLogPath;
        unread = EarlierLogUnread;
    }
    if (unread && FileExistsAt(path)) {
        // The earlier lines come first, as they are; this run's follow, each once.
        std::string content;
        if (!ReadTextFile(path, content)) {
            const DWORD error = GetLastError();
            DiagnosticLine("Install.log left as it is (it still cannot be read); not recorded: " +
                           std::to_string(lines.size()) + " lines: " + path);
            DiagnosticFailure("saving " + path, error);
            return false;
        }
        std::vector<std::string> merged = SplitLines(Utf8FromAnsi(content));
        TLineIndex index;
        for (const std::string& line : lines)
            index.AppendUnlessContained(merged, line);
        lines = std::move(merged);
    }
    if (ReplaceFileContent(path, AnsiFromUtf8(JoinLinesCrLf(lines)))) return true;
    DiagnosticFailure("saving " + path, GetLastError());
    return false;
}
