// Writing one payload entry to disk, with Abort/Retry/Ignore when it cannot be written.
#include "engine/AttachFiles.h"

#include "engine/ThreadMessage.h"
#include "ui/MessageDialog.h"
#include "util/DateTime.h"
#include "util/DiagnosticLog.h"
#include "util/InstUtils.h"
#include "util/InstallLog.h"
#include "util/ScopedWin.h"
#include "util/WideText.h"

#include <windows.h>

namespace {

const TAttachedFile* FindLastByName(const TAttachedFiles& files, const std::string& name) {
    for (auto it = files.Files.rbegin(); it != files.Files.rend(); ++it)
        if (EqualNoCase((*it)->Name, name)) return it->get();
    return nullptr;
}

// The folder part of a path: up to and including its last backslash, else its drive colon.
std::string FolderOf(const std::string& path) {
    const std::size_t cut = path.find_last_of('\\');
    if (cut != std::string::npos) return path.substr(0, cut + 1);
    const std::size_t colon = path.find_last_of(':');
    if (colon != std::string::npos) return path.substr(0, colon + 1);
    return {};
}

// The stored date as a file time: through the local calendar at DOS date-time precision, so that
// the file's date reads back exactly as stored. False for years a DOS date cannot hold.
bool StoredDateToFileTime(double date, FILETIME& utc) {
    const CalendarTime t = DecodeDateTime(date);
    if (t.Year < 1980 || t.Year > 2099) return false;
    const WORD dosDate = static_cast<WORD>((t.Year - 1980) * 512 + t.Month * 32 + t.Day);
    const WORD dosTime = static_cast<WORD>(t.Hour * 2048 + t.Minute * 32 + t.Second / 2);
    FILETIME local;
    return DosDateTimeToFileTime(dosDate, dosTime, &local) && LocalFileTimeToFileTime(&local, &utc);
}

// One attempt; 0 or the Windows error that stopped it. A short write (a full disk reports
// success with fewer bytes) is a failure, and the incomplete file is removed so that it is never
// taken for the product's file. The folder is made first unless the caller knows it is there.
DWORD WriteEntry(const TAttachedFiles& files, const TAttachedFile& entry, const std::string& target,
                 const std::string& folder, bool folderKnown, DWORD creation = CREATE_ALWAYS) {
    if (!folder.empty() && !folderKnown) ForceFolders(folder);
    win::UniqueFile file(CreateFileW(Widen(target).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                     nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return GetLastError();
    DWORD written = 0;
    const BOOL ok = WriteFile(file.get(), files.Data + entry.DataOffset,
                              static_cast<DWORD>(entry.Size), &written, nullptr);
    if (!ok || written != static_cast<DWORD>(entry.Size)) {
        const DWORD error = ok ? ERROR_DISK_FULL : GetLastError();
        file.reset();
        DeleteFileText(target);
        return error;
    }
    // The date goes on through the handle that wrote the data: nothing writes after it, and a
    // second open per file would only cost time.
    FILETIME utc;
    if (StoredDateToFileTime(entry.Date, utc)) SetFileTime(file.get(), nullptr, nullptr, &utc);
    return 0;
}

const char* AnswerName(int answer) {
    switch (answer) {
    case mrAbort: return "Abort";
    case mrRetry: return "Retry";
    case mrIgnore: return "Ignore";
    case mrNotShown: return "none (the question could not be shown)";
    default: return "closed";
    }
}

} // namespace

bool TAttachedFiles::ExtractFile(const TAttachedFile* entry, const std::string& name,
                                 const std::string& target) {
    if (!entry) entry = FindLastByName(*this, name);
    const std::string folder = FolderOf(target);
    return WriteOrAsk(target, [&] {
        // The files of one folder come one after another: a folder made or found for the file
        // before needs no second look (asking the file system costs as much as writing a small
        // file). Should it have gone meanwhile, that attempt fails and the file is tried again
        // the whole way, folders first, before anyone is asked.
        DWORD error = ERROR_FILE_NOT_FOUND;
        if (entry && !folder.empty() && folder == KnownFolder)
            error = WriteEntry(*this, *entry, target, folder, true);
        KnownFolder.clear();
        // A name that the payload does not hold cannot be written: the same question as any
        // other file that cannot be created.
        if (entry && error != 0) error = WriteEntry(*this, *entry, target, folder, false);
        if (error == 0) KnownFolder = folder;
        return error;
    });
}

bool TAttachedFiles::ExtractToNewTempFile(const std::string& name, std::string& target) {
    const TAttachedFile* entry = FindLastByName(*this, name);
    target = TempFileName(0);
    return WriteOrAsk(target, [&] {
        if (!entry) return static_cast<DWORD>(ERROR_FILE_NOT_FOUND);
        // The temporary folder is the user's, and anything in it may lead elsewhere: only a file
        // this call creates is written, under the first number free for it. A link to nothing
        // hides from the search but not from CREATE_NEW.
        DWORD error = ERROR_FILE_EXISTS;
        for (unsigned long n = 0;
             n < 1000 && (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS); ++n) {
            target = TempFileName(n);
            error = WriteEntry(*this, *entry, target, {}, true, CREATE_NEW);
        }
        return error;
    });
}

bool TAttachedFiles::WriteOrAsk(const std::string& target,
                                const std::function<unsigned long()>& attempt) {
    for (;;) {
        const DWORD error = attempt();
        if (error == 0) {
            AddToInstallLog("File Copy: " + target);
            if (DiagnosticLogOpen()) DiagnosticLine("Written: " + target);
            return true;
        }
        DiagnosticLine("Cannot write " + target + ": " + WindowsErrorText(error));
        const int answer = ShowThreadMessage("Cannot create file \"" + target +
                                                 "\".\rAnother application might already be "
                                                 "using this file.",
                                             mtError, mbAbort | mbRetry | mbIgnore);
        DiagnosticLine(std::string("Answer: ") + AnswerName(answer));
        // A question that could not be shown has no answer to wait for; asking again would
        // only fail again, for ever.
        if (answer == mrAbort || answer == mrNotShown) return false;
        if (answer == mrIgnore) return true;
    }
}
