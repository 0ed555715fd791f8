// Writing payload entries to disk under Wine: real files, folders, dates and install log lines,
// and the failures a user meets (a file held by another program, a read-only file, a full disk)
// answered in the real message dialog by a driver thread.
#include "install_test_support.h"

#include "engine/AttachFiles.h"
#include "tests/support/TestImmutable.h"
#include "tests/support/TestWindows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace installtest;

namespace {

const char* const Root = "extract";

class ExtractFile : public testing::Test {
  protected:
    void SetUp() override { FreshInstallLog(); }
    void TearDown() override { InstallLogSuspendCount = 0; }
    TScratch Dir{Root};
};

// The file's date on the local clock, read in full to the millisecond: GetFileWriteDate goes
// through a DOS date and so rounds to two-second steps itself.
std::string LocalWriteTime(const std::string& path) {
    WIN32_FIND_DATAA entry;
    win::UniqueFind find(FindFirstFileA(path.c_str(), &entry));
    FILETIME local;
    SYSTEMTIME t;
    if (!find || !FileTimeToLocalFileTime(&entry.ftLastWriteTime, &local) ||
        !FileTimeToSystemTime(&local, &t))
        return "<unreadable>";
    char text[32];
    wsprintfA(text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", t.wYear, t.wMonth, t.wDay, t.wHour,
              t.wMinute, t.wSecond, t.wMilliseconds);
    return text;
}

// Dates are local time: the test's environment puts it in a zone hours away from UTC, so that
// a stored date written as universal time shows.
TEST_F(ExtractFile, WritesTheEntryWithItsDateAndOneLogLine) {
    TIME_ZONE_INFORMATION zone{};
    GetTimeZoneInformation(&zone);
    ASSERT_GE(std::abs(zone.Bias), 60L) << "the test runs in a zone too close to UTC";
    const double stored = Date(2024, 6, 15, 13, 37, 42);
    auto files = MakeArchive({{"empty.txt", "", stored},
                              {"Templates\\Faxes\\Fax 1.rtf", "{\\rtf fax}", stored},
                              {"odd.dat", std::string(5000, 'x'), Date(2001, 2, 3, 4, 5, 7)}});
    struct Case {
        const char* Name;
        std::string Data;
        double DateOnDisk; // odd seconds go down to the even second below
        const char* LocalTimeOnDisk;
    };
    const Case cases[] = {
        {"empty.txt", "", stored, "2024-06-15 13:37:42.000"},
        {"Templates\\Faxes\\Fax 1.rtf", "{\\rtf fax}", stored, "2024-06-15 13:37:42.000"},
        {"odd.dat", std::string(5000, 'x'), Date(2001, 2, 3, 4, 5, 6), "2001-02-03 04:05:06.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string target = Dir / (std::string(c.Name) + ".out");
        const std::string folder = target.substr(0, target.find_last_of('\\') + 1);
        ForceFolders(folder);
        InstallLog->clear();
        // Twice: the second write replaces the file and finds its line already there.
        for (int round = 0; round < 2; ++round)
            ASSERT_TRUE(files->ExtractFile(Entry(*files, c.Name), "", target));
        EXPECT_EQ(c.Data, ReadAll(target));
        EXPECT_EQ(c.DateOnDisk, GetFileWriteDate(target));
        EXPECT_EQ(c.LocalTimeOnDisk, LocalWriteTime(target));
        EXPECT_EQ(std::vector<std::string>{"File Copy: " + target}, LogLines());
    }
}

TEST_F(ExtractFile, LooksTheNameUpFromTheLastEntryIgnoringCase) {
    auto files = MakeArchive({{"License.txt", "first", Date(2024, 1, 1, 0, 0, 0)},
                              {"Other.txt", "last", Date(2024, 1, 1, 0, 0, 0)}});
    // The reader refuses twins like these in a payload; made in the index by hand, they show
    // which one the lookup takes.
    files->Files[1]->Name = "LICENSE.TXT";
    ASSERT_TRUE(files->ExtractFile(nullptr, "license.txt", Dir / "l.txt"));
    EXPECT_EQ("last", ReadAll(Dir / "l.txt"));
}

TEST_F(ExtractFile, CreatesMissingFoldersWithOneLineEachAndARetryAddsNone) {
    // A name that no file may carry makes every attempt fail after its folders exist.
    auto files = MakeArchive({{"a.txt", "a", Date(2024, 1, 1, 0, 0, 0)}});
    const std::string bad = Dir / "A\\B\\bad?.txt";
    TDialogDriver user({{mrRetry, nullptr}, {mrIgnore, nullptr}});
    EXPECT_TRUE(files->ExtractFile(Entry(*files, "a.txt"), "", bad));
    ASSERT_TRUE(user.Finish());
    EXPECT_EQ(CannotCreate(bad), user.Seen[0].Text);
    EXPECT_EQ((std::vector<std::string>{"Made Dir: " + Dir.Path + "A\\",
                                        "Made Dir: " + Dir.Path + "A\\B\\"}),
              LogLines());

    const std::string good = Dir / "C\\D\\a.txt";
    InstallLog->clear();
    ASSERT_TRUE(files->ExtractFile(Entry(*files, "a.txt"), "", good));
    EXPECT_EQ((std::vector<std::string>{"Made Dir: " + Dir.Path + "C\\",
                                        "Made Dir: " + Dir.Path + "C\\D\\", "File Copy: " + good}),
              LogLines());
}

// Files of one folder are written without looking for the folder again; a folder that went
// between two of them is made again, and logged, without a question.
TEST_F(ExtractFile, AFolderGoneBetweenTwoFilesIsMadeAgain) {
    auto files = MakeArchive({{"a.txt", "a", Date(2024, 1, 1, 0, 0, 0)},
                              {"b.txt", "bb", Date(2024, 1, 1, 0, 0, 0)}});
    const std::string folder = Dir / "Gone\\";
    ASSERT_TRUE(files->ExtractFile(Entry(*files, "a.txt"), "", folder + "a.txt"));
    ASSERT_TRUE(DeleteFileA((folder + "a.txt").c_str()));
    ASSERT_TRUE(RemoveDirectoryA(folder.c_str()));
    InstallLog->clear();
    TDialogDriver user({{mrIgnore, nullptr}});
    EXPECT_TRUE(files->ExtractFile(Entry(*files, "b.txt"), "", folder + "b.txt"));
    user.Stop();
    EXPECT_TRUE(user.Seen.empty()) << user.Seen.front().Text;
    EXPECT_EQ("bb", ReadAll(folder + "b.txt"));
    EXPECT_EQ((std::vector<std::string>{"Made Dir: " + folder, "File Copy: " + folder + "b.txt"}),
              LogLines());
}

TEST_F(ExtractFile, AYearADosDateCannotHoldLeavesTheTimeOfWriting) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    for (const double stored : {Date(1975, 5, 5, 10, 0, 0), Date(2150, 5, 5, 10, 0, 0)}) {
        auto files = MakeArchive({{"old.txt", "old", stored}});
        const std::string target = Dir / "old.txt";
        ASSERT_TRUE(files->ExtractFile(Entry(*files, "old.txt"), "", target));
        // The current date, not the stored one (a test run across New Year's Eve aside).
        EXPECT_GE(DecodeDateTime(GetFileWriteDate(target)).Year, now.wYear);
        EXPECT_LE(DecodeDateTime(GetFileWriteDate(target)).Year, now.wYear + 1);
    }
}

TEST_F(ExtractFile, WithTheLogSuspendedNothingIsRecorded) {
    auto files = MakeArchive({{"a.txt", "a", Date(2024, 1, 1, 0, 0, 0)}});
    SuspendInstallLog();
    ASSERT_TRUE(files->ExtractFile(nullptr, "a.txt", Dir / "X\\Y\\a.txt"));
    ResumeInstallLog();
    EXPECT_EQ("a", ReadAll(Dir / "X\\Y\\a.txt"));
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(ExtractFile, ANameThePayloadDoesNotHoldIsAFailedAttempt) {
    auto files = MakeArchive({{"a.txt", "a", Date(2024, 1, 1, 0, 0, 0)}});
    const std::string target = Dir / "N\\missing.txt";
    {
        TDialogDriver user({{mrRetry, nullptr}, {mrAbort, nullptr}});
        EXPECT_FALSE(files->ExtractFile(nullptr, "missing.txt", target));
        ASSERT_TRUE(user.Finish());
        EXPECT_EQ(CannotCreate(target), user.Seen[1].Text);
        // On the user-interface thread the dialog is shown directly: the record stays as it was.
        EXPECT_EQ(Idle, user.Seen[0].StateWhileShown);
    }
    {
        TDialogDriver user({{mrIgnore, nullptr}});
        EXPECT_TRUE(files->ExtractFile(nullptr, "missing.txt", target));
        ASSERT_TRUE(user.Finish());
    }
    EXPECT_FALSE(IsFile(target));
    EXPECT_TRUE(LogLines().empty());
}

// --- a file that another program holds open ------------------------------------------------

// A second process holding the file with no sharing, as Wine enforces between processes.
class THeldFile {
  public:
    explicit THeldFile(const std::string& path) {
        const std::string tag =
            std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount());
        const std::string readyName = "sarvello-held-ready-" + tag;
        const std::string releaseName = "sarvello-held-release-" + tag;
        Ready.reset(CreateEventA(nullptr, TRUE, FALSE, readyName.c_str()));
        ReleaseEvent.reset(CreateEventA(nullptr, TRUE, FALSE, releaseName.c_str()));
        std::string cmd = "\"";
        cmd.append(ModuleFolder()).append("engine_file_holder.exe\" \"").append(path);
        cmd.append("\" ").append(readyName).append(" ").append(releaseName);
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                            &pi))
            return;
        Process.reset(pi.hProcess);
        CloseHandle(pi.hThread);
        const HANDLE waits[] = {Ready.get(), Process.get()};
        Held = WaitForMultipleObjects(2, waits, FALSE, 20000) == WAIT_OBJECT_0;
    }
    ~THeldFile() { Release(); }
    void Release() {
        if (!Process) return;
        SetEvent(ReleaseEvent.get());
        WaitForSingleObject(Process.get(), 20000);
        Process.reset();
    }
    bool Held = false;

  private:
    win::UniqueHandle Ready, ReleaseEvent, Process;
};

TEST_F(ExtractFile, AFileHeldByAnotherProgramIsAskedAbout) {
    auto files = MakeArchive({{"doc.txt", "new", Date(2024, 1, 1, 0, 0, 0)}});
    struct Case {
        const char* Name;
        int Answer;
        bool Result;
        const char* Content;
        bool Logged;
    };
    const Case cases[] = {
        {"retry", mrRetry, true, "new", true}, // the holder lets go before Retry
        {"ignore", mrIgnore, true, "old", false},
        {"abort", mrAbort, false, "old", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        InstallLog->clear();
        const std::string target = Dir / (std::string(c.Name) + ".txt");
        WriteAll(target, "old");
        THeldFile holder(target);
        ASSERT_TRUE(holder.Held);
        std::vector<TDialogDriver::Step> steps = {{c.Answer, nullptr}};
        if (c.Answer == mrRetry) steps[0].Before = [&] { holder.Release(); };
        TDialogDriver user(steps);
        EXPECT_EQ(c.Result, files->ExtractFile(Entry(*files, "doc.txt"), "", target));
        ASSERT_TRUE(user.Finish());
        EXPECT_EQ(CannotCreate(target), user.Seen[0].Text);
        holder.Release();
        EXPECT_EQ(c.Content, ReadAll(target));
        EXPECT_EQ(c.Logged ? std::vector<std::string>{"File Copy: " + target}
                           : std::vector<std::string>{},
                  LogLines());
    }
}

// Out of window resources: the question cannot be shown, and nobody can answer Retry.
TEST_F(ExtractFile, AQuestionThatCannotBeShownAbortsInsteadOfRetryingForEver) {
    auto files = MakeArchive({{"doc.txt", "new", Date(2024, 1, 1, 0, 0, 0)}});
    const std::string target = Dir / "held.txt";
    WriteAll(target, "old");
    THeldFile holder(target);
    ASSERT_TRUE(holder.Held);
    // Endless retrying would go on while the file is held; letting go after a few dialogs that
    // could not be shown ends it, with the file written.
    testsupport::TRefusedWindows refused(3, [&] { holder.Release(); });
    ASSERT_TRUE(refused.Hooked());
    EXPECT_FALSE(files->ExtractFile(Entry(*files, "doc.txt"), "", target));
    EXPECT_EQ(1, refused.Refused);
    holder.Release();
    EXPECT_EQ("old", ReadAll(target));
    EXPECT_TRUE(LogLines().empty());
}

// --- a read-only file ------------------------------------------------------------------------

// Read-only for every user: the attribute, and immutable on the Unix side, since the attribute
// alone does not stop root. Skips where that is not possible.
class TReadOnlyFile {
  public:
    explicit TReadOnlyFile(const std::string& path) : Path(path) {
        SetFileAttributesA(Path.c_str(), FILE_ATTRIBUTE_READONLY);
        Unchangeable = std::make_unique<testsupport::TImmutable>(Path);
        ReadOnly = Unchangeable->Immutable;
    }
    ~TReadOnlyFile() {
        Unchangeable.reset(); // changeable first, or the attribute cannot be cleared
        SetFileAttributesA(Path.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    bool ReadOnly = false;

  private:
    std::string Path;
    std::unique_ptr<testsupport::TImmutable> Unchangeable;
};

TEST_F(ExtractFile, AReadOnlyFileIsAskedAboutAndKeptOnAbort) {
    auto files = MakeArchive({{"doc.txt", "new", Date(2024, 1, 1, 0, 0, 0)}});
    const std::string target = Dir / "ro.txt";
    WriteAll(target, "old");
    TReadOnlyFile readOnly(target);
    if (!readOnly.ReadOnly) GTEST_SKIP() << "no way to make a file read-only for this user";
    TDialogDriver user({{mrRetry, nullptr}, {mrAbort, nullptr}});
    EXPECT_FALSE(files->ExtractFile(Entry(*files, "doc.txt"), "", target));
    ASSERT_TRUE(user.Finish());
    EXPECT_EQ(CannotCreate(target), user.Seen[1].Text);
    EXPECT_EQ("old", ReadAll(target));
    EXPECT_TRUE(LogLines().empty());
}

// --- a full disk -----------------------------------------------------------------------------

// Drive S: is a 2 MiB volume when the test harness could mount one. A full volume accepts part
// of a write and reports success, so only the count of bytes written shows the failure.
class ExtractFileFullDisk : public ExtractFile {
  protected:
    void SetUp() override {
        ExtractFile::SetUp();
        if (!IsFile("S:\\.sarvello-small")) GTEST_SKIP() << "no small volume behind S:";
        DeleteFolderTree(Folder);
        CreateDirectoryA(Folder.c_str(), nullptr);
    }
    void TearDown() override {
        DeleteFolderTree(Folder);
        ExtractFile::TearDown();
    }
    const std::string Folder = "S:\\extract-full\\";
};

TEST_F(ExtractFileFullDisk, AShortWriteIsAFailedAttemptAndRetryWorksOnceThereIsRoom) {
    const std::string data(1024 * 1024, 'p');
    auto files = MakeArchive({{"big.dat", data, Date(2024, 1, 1, 0, 0, 0)}});
    const std::string filler = Folder + "filler.bin";
    WriteAll(filler, std::string(1536 * 1024, 'f')); // leaves less room than the entry needs
    const std::string target = Folder + "big.dat";
    bool partialLeftBehind = true;
    TDialogDriver user({{mrRetry, [&] {
                             partialLeftBehind = IsFile(target);
                             DeleteFileA(filler.c_str()); // the user makes room
                         }}});
    EXPECT_TRUE(files->ExtractFile(Entry(*files, "big.dat"), "", target));
    ASSERT_TRUE(user.Finish());
    EXPECT_EQ(CannotCreate(target), user.Seen[0].Text);
    EXPECT_FALSE(partialLeftBehind);
    EXPECT_TRUE(ReadAll(target) == data);
    EXPECT_EQ(std::vector<std::string>{"File Copy: " + target}, LogLines());
}

TEST_F(ExtractFileFullDisk, AnEntryLargerThanTheVolumeIsNeverReportedWritten) {
    auto files =
        MakeArchive({{"huge.dat", std::string(3 * 1024 * 1024, 'h'), Date(2024, 1, 1, 0, 0, 0)}});
    const std::string target = Folder + "huge.dat";
    TDialogDriver user({{mrRetry, nullptr}, {mrAbort, nullptr}});
    EXPECT_FALSE(files->ExtractFile(Entry(*files, "huge.dat"), "", target));
    ASSERT_TRUE(user.Finish());
    EXPECT_FALSE(IsFile(target));
    EXPECT_TRUE(LogLines().empty());
}

} // namespace
