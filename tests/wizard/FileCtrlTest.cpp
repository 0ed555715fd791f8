// The drive box and the folder list in a window of their own, against real drives: the
// prefix's test drives (R: removable "REMOVABLE", O: CD, N: network "NETSHARE", F: fixed) and
// drives this test defines through Wine's mount manager while it runs.
#include "tests/support/MountManager.h"
#include "tests/support/TestDrives.h"
#include "tests/support/TestFiles.h"
#include "util/InstUtils.h"
#include "wizard/FileCtrl.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::TDriveType;
using testsupport::TMountedDrive;

// Unix folders of this run, below the build tree; drives are defined over them.
std::string UnixScratch() {
    char value[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableA("SARVELLO_SCRATCH", value, MAX_PATH);
    std::string dir = n > 0 && n < MAX_PATH ? value : "/tmp/sarvello-filectrl";
    return dir + "/" + std::to_string(GetCurrentProcessId());
}

std::string UnixPrefix() {
    char value[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableA("WINEPREFIX", value, MAX_PATH);
    return n > 0 && n < MAX_PATH ? value : "";
}

void MakeFolders(const std::string& path) {
    std::string done;
    for (std::size_t at = 0; at != std::string::npos;) {
        at = path.find('\\', at + 1);
        done = path.substr(0, at);
        if (done.size() > 2) CreateDirectoryA(done.c_str(), nullptr);
    }
}

void WriteText(const std::string& path, const std::string& text) {
    const HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h) << path;
    DWORD written = 0;
    WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(h);
}

// Lets the windows of this thread handle what was posted to them.
void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

LRESULT CALLBACK HostProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProcA(wnd, msg, wp, lp);
}

// A plain top-level window that hosts the controls, as the wizard's page does.
class THostWindow {
  public:
    THostWindow() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = "FileCtrlTestHost";
        RegisterClassA(&wc);
        Wnd = CreateWindowExA(0, wc.lpszClassName, "FileCtrl", WS_OVERLAPPEDWINDOW, 0, 0, 420,
                              340, nullptr, nullptr, wc.hInstance, nullptr);
        ShowWindow(Wnd, SW_SHOWNOACTIVATE);
    }
    ~THostWindow() { DestroyWindow(Wnd); }
    THostWindow(const THostWindow&) = delete;
    THostWindow& operator=(const THostWindow&) = delete;
    HWND Wnd;
};

// The page's pair of controls in a window: list first, then the drive box driving it.
struct TControls {
    TControls(HWND host, std::string programFiles)
        : List(host, 11, 48, 345, 174, 100, nullptr, std::move(programFiles),
               [this] { ++Changes; }),
          Drives(host, 11, 225, 345, 19, 101, nullptr) {
        Drives.SetDirList(&List);
    }
    int Changes = 0;
    TDirectoryListBox List;
    TDriveComboBox Drives;
};

std::vector<std::string> Rows(const TDirectoryListBox& list) {
    std::vector<std::string> rows;
    for (int i = 0; i < list.RowCount(); ++i)
        rows.push_back(list.RowPath(i));
    return rows;
}

// Three drives of this test's own: G fixed with a label that holds an "&", H removable with
// no label, and the prepared folder tree on G.
class FileCtrlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string unix = UnixScratch();
        Scratch = testsupport::WinePath(unix);
        for (const char* d : {"\\g", "\\h", "\\i", "\\k"})
            MakeFolders(Scratch + d);
        WriteText(Scratch + "\\g\\.windows-label", "Data & More\n");
        // A letter each, so that no other test of the run meets them.
        G = testsupport::FreeDriveLetter('F');
        FixedDrive = std::make_unique<TMountedDrive>(G, unix + "/g", TDriveType::Fixed);
        H = testsupport::FreeDriveLetter(G);
        RemovableDrive = std::make_unique<TMountedDrive>(H, unix + "/h", TDriveType::Removable);
        ASSERT_TRUE(FixedDrive->Mounted() && RemovableDrive->Mounted())
            << "the mount manager refused a drive";
        RootG = std::string{G, ':', '\\'};
        RootH = std::string{H, ':', '\\'};
        Tree = RootG + "Work\\Tree";
        for (const char* name : {"beta", "Alpha", "gamma", "Hidden", "System", "Dup", "dUP"})
            MakeFolders(Tree + "\\" + name);
        SetFileAttributesA((Tree + "\\Hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);
        SetFileAttributesA((Tree + "\\System").c_str(), FILE_ATTRIBUTE_SYSTEM);
        WriteText(Tree + "\\delta.txt", "a file, not a folder");
    }
    void TearDown() override {
        FixedDrive.reset();
        RemovableDrive.reset();
        DeleteFolderTree(Scratch);
    }

    std::string Scratch, RootG, RootH, Tree;
    char G = 0, H = 0;
    std::unique_ptr<TMountedDrive> FixedDrive, RemovableDrive;
    THostWindow Host;
};

TEST_F(FileCtrlTest, DriveBoxListsEveryDriveButCdsWithItsLabelOrNetworkName) {
    // A CD and a network drive whose target is a share, defined now: the box lists what the
    // system has when it is built.
    const std::string unix = UnixScratch();
    const char cd = testsupport::FreeDriveLetter(H);
    TMountedDrive cdDrive(cd, unix + "/k", TDriveType::Cd);
    const std::string share = "sarvello-" + std::to_string(GetCurrentProcessId());
    const std::string shareFolder = testsupport::WinePath(UnixPrefix()) + "\\dosdevices\\unc\\" +
                                    share + "\\Docs";
    MakeFolders(shareFolder);
    const char net = testsupport::FreeDriveLetter(cd);
    TMountedDrive netDrive(net, "unc/" + share + "/Docs", TDriveType::Network);
    ASSERT_TRUE(cdDrive.Mounted() && netDrive.Mounted());

    TControls c(Host.Wnd, "C:\\Program Files");
    std::map<char, std::pair<std::string, TFileCtrlIcon>> entries;
    std::string order;
    for (int i = 0; i < c.Drives.EntryCount(); ++i) {
        const std::string text = c.Drives.EntryText(i);
        ASSERT_GE(text.size(), 3u) << text;
        entries[text[0]] = {text, c.Drives.EntryIcon(i)};
        order += text[0];
    }
    const auto lower = [](char letter) { return static_cast<char>(letter | 0x20); };
    const struct {
        char letter;
        std::string text;
        TFileCtrlIcon icon;
    } expected[] = {
        {'f', "f: ", TFileCtrlIcon::FixedDrive},
        {lower(G), std::string{lower(G)} + ": [data & more]", TFileCtrlIcon::FixedDrive},
        {lower(H), std::string{lower(H)} + ": ", TFileCtrlIcon::RemovableDrive},
        {'r', "r: [removable]", TFileCtrlIcon::RemovableDrive},
        // N: shows a plain folder: no connection to name, so its label stands in.
        {'n', "n: [netshare]", TFileCtrlIcon::FixedDrive},
        {lower(net), std::string{lower(net)} + ": \\\\" + share + "\\docs",
         TFileCtrlIcon::FixedDrive},
    };
    for (const auto& e : expected) {
        ASSERT_TRUE(entries.count(e.letter)) << e.letter << " missing from " << order;
        EXPECT_EQ(e.text, entries[e.letter].first);
        EXPECT_EQ(e.icon, entries[e.letter].second) << e.text;
    }
    ASSERT_TRUE(entries.count('c'));
    EXPECT_EQ(TFileCtrlIcon::FixedDrive, entries['c'].second);
    for (char absent : {'a', 'b', 'o', lower(cd)})
        EXPECT_FALSE(entries.count(absent)) << absent << " listed in " << order;
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << order;
    EXPECT_EQ(GetLogicalDrives(), c.Drives.DriveMask());
    EXPECT_EQ(-1, c.Drives.SelectedEntry());
    EXPECT_EQ(' ', c.Drives.SelectedDrive());

    RemoveDirectoryA(shareFolder.c_str());
    RemoveDirectoryA(shareFolder.substr(0, shareFolder.rfind('\\')).c_str());
}

TEST_F(FileCtrlTest, DriveBoxDrawsTheShownDriveInWindowColoursOverItsTransparentPicture) {
    TControls c(Host.Wnd, "");
    c.Drives.SelectDrive(G);
    const int entry = c.Drives.SelectedEntry();
    ASSERT_GE(entry, 0);

    constexpr int w = 200, h = 17;
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP canvas = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(dc, canvas);
    RECT all{0, 0, w, h};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // What the drop-down list asks of its owner to paint its closed, focused box.
    DRAWITEMSTRUCT item{ODT_COMBOBOX, 1, static_cast<UINT>(entry), ODA_DRAWENTIRE,
                        ODS_SELECTED | ODS_COMBOBOXEDIT, c.Drives.ComboWnd(), dc, all,
                        static_cast<ULONG_PTR>(c.Drives.EntryIcon(entry))};
    SendMessageA(c.Drives.Handle(), WM_DRAWITEM, 1, reinterpret_cast<LPARAM>(&item));
    GdiFlush();
    const auto pixel = [&](int x, int y) {
        const DWORD p = static_cast<const DWORD*>(bits)[y * w + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    };
    const COLORREF window = GetSysColor(COLOR_WINDOW), text = GetSysColor(COLOR_WINDOWTEXT);
    EXPECT_EQ(window, pixel(w - 2, h / 2)) << "the selected entry is not highlighted";
    EXPECT_NE(GetSysColor(COLOR_HIGHLIGHT), pixel(w - 2, h / 2));
    // The fixed-drive picture, 16 x 11, sits at x 2, centred: rows 3 to 13.
    EXPECT_EQ(window, pixel(2, 13)) << "its transparent corner shows the background";
    EXPECT_EQ(RGB(192, 192, 192), pixel(2 + 5, 3 + 5)) << "the picture's body";
    int textPixels = 0;
    for (int x = 24; x < w; ++x)
        for (int y = 0; y < h; ++y)
            textPixels += pixel(x, y) == text;
    EXPECT_GT(textPixels, 20) << "the entry's text in the window's text colour";

    SelectObject(dc, old);
    DeleteObject(canvas);
    DeleteDC(dc);
}

TEST_F(FileCtrlTest, FolderListShowsAncestorsThenSortedSubfoldersButNoHiddenOnes) {
    TControls c(Host.Wnd, "C:\\Program Files");
    c.List.SetListFolder(Tree);
    EXPECT_EQ(Tree, c.List.ListFolder());
    EXPECT_EQ(1, c.Changes);
    const std::vector<std::string> rows = Rows(c.List);
    ASSERT_EQ(7u, rows.size()) << ::testing::PrintToString(rows);
    const std::vector<std::string> expected = {RootG, RootG + "Work", Tree, Tree + "\\Alpha",
                                               Tree + "\\beta", rows[5], Tree + "\\gamma"};
    EXPECT_EQ(expected, rows);
    EXPECT_TRUE(EqualNoCase(Tree + "\\dup", rows[5])) << "one of the two names equal but for case";
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(i < 3 ? TFileCtrlIcon::OpenFolder : TFileCtrlIcon::ClosedFolder,
                  c.List.RowIcon(i))
            << rows[static_cast<std::size_t>(i)];
    EXPECT_EQ(2, c.List.SelectedRow()) << "the open folder is the selected row";

    // Row 0 names the drive; the others their last name; one level deeper per ancestor, and
    // the subfolders one level below the open folder.
    const std::string drive{G, ':'};
    const std::vector<std::pair<std::string, int>> shown = {
        {drive, 3}, {"Work", 15}, {"Tree", 27}, {"Alpha", 39}, {"beta", 39}, {"", 39}, {"gamma", 39}};
    ASSERT_TRUE(c.List.KeepCase()) << "this volume keeps the case of names";
    for (int i = 0; i < 7; ++i) {
        if (i != 5) {
            EXPECT_EQ(shown[static_cast<std::size_t>(i)].first, c.List.RowText(i));
        }
        EXPECT_EQ(shown[static_cast<std::size_t>(i)].second, c.List.RowIndent(i)) << i;
    }

    // The drive box shows the list's drive without moving the list again.
    EXPECT_EQ(static_cast<char>(G | 0x20), c.Drives.SelectedDrive());
    EXPECT_EQ(std::string{static_cast<char>(G | 0x20)} + ": [data & more]",
              c.Drives.ShownText());
    EXPECT_EQ(1, c.Changes);
}

TEST_F(FileCtrlTest, FolderListShowsNamesInLowerCaseWhereTheVolumeKeepsNoCase) {
    // A CD's file system keeps no letter case (Wine reports no case flags for it).
    MakeFolders(Scratch + "\\k\\Docs\\ReadMe Files");
    const char cd = testsupport::FreeDriveLetter(H);
    TMountedDrive cdDrive(cd, UnixScratch() + "/k", TDriveType::Cd);
    ASSERT_TRUE(cdDrive.Mounted());
    const std::string docs = std::string{cd, ':', '\\'} + "Docs";
    TControls c(Host.Wnd, "");
    c.List.SetListFolder(docs);
    ASSERT_EQ(docs, c.List.ListFolder());
    EXPECT_FALSE(c.List.KeepCase());
    EXPECT_FALSE(c.List.CaseSensitive());
    const std::vector<std::string> shown = {std::string{static_cast<char>(cd | 0x20), ':'},
                                            "docs", "readme files"};
    ASSERT_EQ(3, c.List.RowCount());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(shown[static_cast<std::size_t>(i)], c.List.RowText(i));
    EXPECT_EQ(docs + "\\ReadMe Files", c.List.RowPath(2)) << "the path itself keeps its case";
}

TEST_F(FileCtrlTest, FolderListOpensTheNearestExistingAncestor) {
    const std::string missingRoot = std::string{testsupport::MissingDriveLetter(), ':', '\\'};
    const struct {
        std::string requested, opened;
        std::size_t rows;
    } cases[] = {
        {Tree + "\\Missing\\Deeper", Tree + "\\", 7},
        {RootH + "Not\\There", RootH, 1},
        {missingRoot + "Apps", missingRoot, 1}, // no such drive: its bare root, nothing below
        {RootG + "Work\\Tree\\Alpha", RootG + "Work\\Tree\\Alpha", 4},
        // Texts that name no place: the list stays as it was, closed.
        {"Apps", std::string{'\0'}, 0},
        {"  " + RootG + "Work\\  ", std::string{'\0'}, 0},
    };
    for (const auto& k : cases) {
        TControls c(Host.Wnd, "");
        c.List.SetListFolder(k.requested);
        EXPECT_EQ(k.opened, c.List.ListFolder()) << k.requested;
        EXPECT_EQ(k.rows, Rows(c.List).size()) << k.requested;
        if (k.rows == 0) {
            EXPECT_EQ(0, c.Changes) << k.requested;
            continue;
        }
        EXPECT_EQ(1, c.Changes) << k.requested;
        // The same folder again, in another letter case, changes nothing.
        std::string again = k.opened;
        CharLowerBuffA(again.data(), static_cast<DWORD>(again.size()));
        c.List.SetListFolder(again);
        c.List.SetListFolder("");
        EXPECT_EQ(1, c.Changes) << k.requested;
        EXPECT_EQ(k.opened, c.List.ListFolder());
    }
}

TEST_F(FileCtrlTest, FolderListOpensARowSelectedByMouseOrKeyboard) {
    TControls c(Host.Wnd, "");
    c.List.SetListFolder(Tree);
    const HWND box = c.List.ListWnd();
    RECT row{};
    SendMessageA(box, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&row)); // "Alpha"
    const LPARAM at = MAKELPARAM(row.left + 40, (row.top + row.bottom) / 2);
    SendMessageA(box, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(box, WM_LBUTTONUP, 0, at);
    Pump();
    EXPECT_EQ(Tree + "\\Alpha", c.List.ListFolder());
    EXPECT_EQ(2, c.Changes);
    EXPECT_EQ(3, c.List.SelectedRow());

    SetFocus(box);
    SendMessageA(box, WM_KEYDOWN, VK_HOME, 0);
    Pump();
    EXPECT_EQ(RootG, c.List.ListFolder());
    EXPECT_EQ(3, c.Changes);
    EXPECT_EQ(0, c.List.SelectedRow());
}

TEST_F(FileCtrlTest, TurningToAnotherDriveFollowsTheProductFolderRule) {
    const std::string programs = RootG + "Programs";
    MakeFolders(programs);
    MakeFolders(RootG + "Same\\Deep");
    MakeFolders(RootH + "Same\\Deep");
    const char g = static_cast<char>(G | 0x20), h = static_cast<char>(H | 0x20);
    const struct {
        std::string programFiles;
        bool productFolder;
        std::string start;
        char letter;
        std::string opened;
    } cases[] = {
        // The drive that holds Program Files: the product's folder there, or Program Files.
        {programs, true, RootH, g, programs + "\\Sarvello"},
        {programs, false, RootH, g, programs + "\\"},
        {"C:\\Program Files", false, RootG + "Same\\Deep", h, std::string{h} + ":\\Same\\Deep"},
        {"C:\\Program Files", false, Tree, h, std::string{h} + ":\\"},
        // No Program Files folder known: no drive holds it, the other rules decide.
        {"", false, RootH + "Same\\Deep", g, std::string{g} + ":\\Same\\Deep"},
        {"", false, RootH, g, std::string{g} + ":\\"},
        // A space (no drive chosen) and the list's own drive change nothing.
        {programs, true, RootH, ' ', RootH},
        {programs, true, RootH, h, RootH},
    };
    for (const auto& k : cases) {
        if (k.productFolder)
            MakeFolders(programs + "\\Sarvello");
        else
            RemoveDirectoryA((programs + "\\Sarvello").c_str());
        TControls c(Host.Wnd, k.programFiles);
        c.List.SetListFolder(k.start);
        ASSERT_EQ(1, c.Changes);
        c.List.SwitchListDrive(k.letter);
        EXPECT_EQ(k.opened, c.List.ListFolder()) << k.programFiles << " " << k.letter;
        EXPECT_EQ(k.opened == k.start ? 1 : 2, c.Changes) << k.letter;
        if (k.opened != k.start) {
            EXPECT_EQ(k.opened.substr(0, 3), Rows(c.List).at(0));
        }
    }

    // The user's choice in the drive box goes the same way: arrow keys in the closed box.
    MakeFolders(programs + "\\Sarvello");
    TControls c(Host.Wnd, programs);
    c.List.SetListFolder(RootH);
    const int gEntry = [&] {
        for (int i = 0; i < c.Drives.EntryCount(); ++i)
            if (c.Drives.EntryText(i)[0] == g) return i;
        return -1;
    }();
    ASSERT_EQ(gEntry + 1, c.Drives.SelectedEntry()) << "the letters follow each other";
    SetFocus(c.Drives.ComboWnd());
    SendMessageA(c.Drives.ComboWnd(), WM_KEYDOWN, VK_UP, 0);
    Pump();
    EXPECT_EQ(g, c.Drives.SelectedDrive());
    EXPECT_EQ(programs + "\\Sarvello", c.List.ListFolder());
    EXPECT_EQ(2, c.Changes);
}

} // namespace
