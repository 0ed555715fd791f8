// The folder list: the open folder with its ancestors and subfolders, and the product-folder
// rule that proposes the product's folder when the user turns to another drive.
#include "wizard/FileCtrl.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "ui/Dpi.h"
#include "ui/FormHelpers.h"
#include "util/Errors.h"
#include "util/InstUtils.h"
#include "util/ScopedWin.h"
#include "util/WideText.h"

namespace {

constexpr const char* ClassName = "TDirectoryListBox";
// Lengths of the 96-dpi layout, scaled where they are used.
constexpr int RowHeight = 17;
constexpr int LevelIndent = 12;
constexpr int IconWidth = 16;

char Upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}
bool SameLetter(char a, char b) {
    return Upper(a) == Upper(b);
}
char FirstChar(const std::string& s) {
    return s.empty() ? '\0' : s[0];
}

// Up to and including the last "\" or ":"; empty when there is neither.
std::string FolderPart(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\:");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// The folder's subfolders by name, sorted as the user's locale sorts names, case aside, each
// name once; hidden and system folders are not offered.
std::vector<std::string> SubfolderNames(const std::string& folder) {
    std::vector<std::string> names;
    std::string pattern = folder;
    if (LastChar(pattern) != '\\') pattern += '\\';
    pattern += "*.*";
    WIN32_FIND_DATAW entry;
    win::UniqueFind find(FindFirstFileW(Widen(pattern).c_str(), &entry));
    if (!find) return names;
    do {
        const std::string name = Narrow(entry.cFileName);
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        if (entry.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
        if (name == "." || name == "..") continue;
        names.push_back(name);
    } while (FindNextFileW(find.get(), &entry));
    const auto compare = [](const std::string& a, const std::string& b) {
        const std::wstring x = Widen(a), y = Widen(b);
        return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE | SORT_STRINGSORT, x.data(),
                              static_cast<int>(x.size()), y.data(), static_cast<int>(y.size()));
    };
    // Stable, so that of two names equal but for case the one found first stays.
    std::stable_sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        return compare(a, b) == CSTR_LESS_THAN;
    });
    names.erase(std::unique(names.begin(), names.end(),
                            [&](const std::string& a, const std::string& b) {
                                return compare(a, b) == CSTR_EQUAL;
                            }),
                names.end());
    return names;
}

} // namespace

int FolderDepth(const std::string& folder) {
    std::string s = folder;
    if (LastChar(s) == '\\') DeleteLastChar(s);
    return static_cast<int>(std::count(s.begin(), s.end(), '\\'));
}

TDirectoryListBox::TDirectoryListBox(HWND parent, int x, int y, int w, int h, int id,
                                     HFONT font, std::string programFiles,
                                     std::function<void()> onChange)
    : Font(font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))),
      ProgramFiles(std::move(programFiles)), OnChange(std::move(onChange)) {
    if (!OnChange) throw EInvalidArgument("the folder list needs its change handler");
    ui::RegisterChildClass(ClassName, WndProc);
    // Placed in the 96-dpi layout, like every control of the form.
    CreateWindowExW(WS_EX_CONTROLPARENT, Widen(ClassName).c_str(), L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                    ui::Scale(x), ui::Scale(y), ui::Scale(w), ui::Scale(h), parent,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                    this);
    if (!Wnd) throw EWindowNotCreated("the folder list cannot be created");
    ui::RememberLayout(Wnd, x, y, w, h);
    w = ui::Scale(w), h = ui::Scale(h);
    Box = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY |
                              LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
                          0, 0, w, h, Wnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                          GetModuleHandleW(nullptr), nullptr);
    if (!Box) throw EWindowNotCreated("the folder list cannot be created");
    SendMessageW(Box, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
    SendMessageW(Box, LB_SETITEMHEIGHT, 0, ui::Scale(RowHeight));
}

TDirectoryListBox::~TDirectoryListBox() {
    if (Combo) Combo->List = nullptr;
    if (Wnd) DestroyWindow(Wnd);
}

bool TDirectoryListBox::SameFolder(const std::string& a, const std::string& b) const {
    const std::wstring x = Widen(IsCaseSensitive ? a : FileNameCase(a, false));
    const std::wstring y = Widen(IsCaseSensitive ? b : FileNameCase(b, false));
    return CompareStringW(LOCALE_USER_DEFAULT, 0, x.data(), static_cast<int>(x.size()), y.data(),
                          static_cast<int>(y.size())) == CSTR_EQUAL;
}

void TDirectoryListBox::SetListFolder(const std::string& requested) {
    if (requested.empty() || SameFolder(requested, Folder)) return;
    std::string path = requested;
    // A folder that is not there opens its nearest existing ancestor, at worst its root.
    while (!FolderExists(path)) {
        if (static_cast<int>(DrivePart(path).size()) >= static_cast<int>(path.size()) - 1) break;
        std::string parent = path;
        if (LastChar(parent) == '\\') DeleteLastChar(parent);
        parent = FolderPart(parent);
        // A text that ends in a colon without being a drive (" D:") is its own folder part.
        if (parent.size() >= path.size()) parent.clear();
        path = parent;
    }
    // A relative text with no existing folder in it names no place to show.
    if (path.empty()) return;
    const bool driveChanged = !SameLetter(FirstChar(path), FirstChar(Folder));
    Folder = path;
    if (driveChanged) {
        // The drive box follows; the list is where it should be already.
        ChangingDrive = true;
        try {
            if (Combo)
                Combo->SelectDrive(FirstChar(Folder));
            else
                SwitchListDrive(FirstChar(Folder));
        } catch (...) {
            ChangingDrive = false;
            throw;
        }
        ChangingDrive = false;
    }
    BuildFolderList();
    OnChange();
}

void TDirectoryListBox::SwitchListDrive(char letter) {
    if (static_cast<unsigned char>(letter) <= ' ' || SameLetter(letter, FirstChar(Folder))) return;
    std::string pf = ProgramFiles;
    // Where the shell names no Program Files folder, no drive holds it: the other rules apply.
    if (!pf.empty() && SameLetter(letter, pf[0])) {
        // The drive that holds Program Files: propose the product's folder there.
        AppendBackslash(pf);
        Folder = FolderExists(pf + "Sarvello") ? pf + "Sarvello" : pf;
    } else {
        const std::size_t colon = Folder.find(':');
        const std::string samePath =
            colon == std::string::npos ? std::string() : letter + Folder.substr(colon);
        Folder = !samePath.empty() && FolderExists(samePath) ? samePath
                                                              : std::string{letter, ':', '\\'};
    }
    if (ChangingDrive) return;
    BuildFolderList();
    OnChange();
}

// The rows' paths are kept here, whole, as the setup's text; the list box holds them too, for
// screen readers.
void TDirectoryListBox::AddRow(int at, const std::string& path, TFileCtrlIcon icon) {
    const std::wstring text = Widen(path);
    const LRESULT row =
        SendMessageW(Box, LB_INSERTSTRING, at, reinterpret_cast<LPARAM>(text.c_str()));
    if (row < 0) return;
    SendMessageW(Box, LB_SETITEMDATA, row, static_cast<LPARAM>(icon));
    RowPaths.insert(RowPaths.begin() + row, path);
}

void TDirectoryListBox::BuildFolderList() {
    SendMessageW(Box, WM_SETREDRAW, FALSE, 0);
    SendMessageW(Box, LB_RESETCONTENT, 0, 0);
    RowPaths.clear();

    std::string root = DrivePart(Folder);
    AppendBackslash(root);
    DWORD flags = 0;
    if (GetVolumeInformationW(Widen(root).c_str(), nullptr, 0, nullptr, nullptr, &flags, nullptr,
                              0)) {
        KeepsCase = (flags & (FS_CASE_IS_PRESERVED | FS_CASE_SENSITIVE)) != 0;
        IsCaseSensitive = (flags & FS_CASE_SENSITIVE) != 0;
    } else {
        KeepsCase = true;
        IsCaseSensitive = false;
    }

    // The open folder and its ancestors, from the root down.
    std::string s = Folder;
    while (s.size() > 3) {
        if (LastChar(s) == '\\') DeleteLastChar(s);
        AddRow(0, s, TFileCtrlIcon::OpenFolder);
        s = FolderPart(s);
        if (s.size() >= 2 && s.back() == ':') break; // "C:" with nothing after the colon
    }
    AddRow(0, s, TFileCtrlIcon::OpenFolder);
    const int openRow = RowCount() - 1;

    std::string parent = Folder;
    AppendBackslash(parent);
    for (const std::string& name : SubfolderNames(Folder))
        AddRow(-1, parent + name, TFileCtrlIcon::ClosedFolder);

    SendMessageW(Box, LB_SETCURSEL, openRow, 0);
    SendMessageW(Box, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(Box, nullptr, TRUE);
}

int TDirectoryListBox::RowCount() const {
    return static_cast<int>(SendMessageW(Box, LB_GETCOUNT, 0, 0));
}

std::string TDirectoryListBox::RowPath(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= RowPaths.size()) return {};
    return RowPaths[static_cast<std::size_t>(row)];
}

TFileCtrlIcon TDirectoryListBox::RowIcon(int row) const {
    return static_cast<TFileCtrlIcon>(SendMessageW(Box, LB_GETITEMDATA, row, 0));
}

std::string TDirectoryListBox::RowText(int row) const {
    const std::string path = RowPath(row);
    std::string text;
    if (row == 0) {
        text = path.substr(0, 2); // the drive
    } else {
        const std::size_t cut = path.find_last_of('\\');
        text = cut == std::string::npos ? path : path.substr(cut + 1);
    }
    return KeepsCase || IsCaseSensitive ? text : FileNameCase(text, false);
}

int TDirectoryListBox::RowIndent(int row) const {
    // Subfolders sit one level deeper than the open folder, whatever their row.
    if (RowIcon(row) == TFileCtrlIcon::ClosedFolder)
        return ui::Scale(FolderDepth(Folder) * LevelIndent + LevelIndent + 3);
    return ui::Scale(row * LevelIndent + 3);
}

int TDirectoryListBox::SelectedRow() const {
    return static_cast<int>(SendMessageW(Box, LB_GETCURSEL, 0, 0));
}

void TDirectoryListBox::DrawRow(const DRAWITEMSTRUCT& item) const {
    const HDC dc = item.hDC;
    const RECT r = item.rcItem;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    if (item.itemID != UINT(-1)) {
        const int row = static_cast<int>(item.itemID);
        const int indent = RowIndent(row);
        const auto& icon = static_cast<TFileCtrlIcon>(item.itemData) == TFileCtrlIcon::ClosedFolder
                               ? ClosedIcon
                               : OpenIcon;
        const int height = r.bottom - r.top;
        icon.Draw(dc, r.left + indent, r.top + (height - icon.Height()) / 2);
        const std::wstring text = Widen(RowText(row));
        const HGDIOBJ old = SelectObject(dc, Font);
        SIZE letter{};
        GetTextExtentPoint32W(dc, L"A", 1, &letter);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        TextOutW(dc, r.left + ui::Scale(IconWidth + 4) + indent, r.top + (height - letter.cy) / 2,
                 text.c_str(), static_cast<int>(text.size()));
        SelectObject(dc, old);
    }
    if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &r);
}

LRESULT TDirectoryListBox::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_COMMAND:
        if (reinterpret_cast<HWND>(lp) == Box && HIWORD(wp) == LBN_SELCHANGE) {
            // Selecting a row, by mouse or keyboard, opens that folder at once.
            const int row = SelectedRow();
            if (row >= 0) SetListFolder(RowPath(row));
            return 0;
        }
        break;
    case WM_DRAWITEM:
        DrawRow(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
        return TRUE;
    case WM_MEASUREITEM:
        reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemHeight = RowHeight;
        return TRUE;
    case WM_SETFONT:
        Font = reinterpret_cast<HFONT>(wp);
        if (Box) SendMessageW(Box, WM_SETFONT, wp, lp);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(Font);
    case ui::LayoutDpiChanged: {
        // The list fills the control at its new size; rows and pictures at the new scale.
        RECT client{};
        GetClientRect(Wnd, &client);
        OpenIcon.Reload();
        ClosedIcon.Reload();
        SetWindowPos(Box, nullptr, 0, 0, client.right, client.bottom,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(Box, LB_SETITEMHEIGHT, 0, ui::Scale(RowHeight));
        InvalidateRect(Box, nullptr, TRUE);
        return 0;
    }
    case WM_SETFOCUS:
        if (Box) SetFocus(Box);
        return 0;
    case WM_ENABLE:
        if (Box) EnableWindow(Box, static_cast<BOOL>(wp));
        return 0;
    }
    return DefWindowProcW(Wnd, msg, wp, lp);
}

LRESULT CALLBACK TDirectoryListBox::WndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* created =
            static_cast<TDirectoryListBox*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
        created->Wnd = wnd;
    }
    auto* list = reinterpret_cast<TDirectoryListBox*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
    if (msg == WM_NCDESTROY && list) {
        SetWindowLongPtrW(wnd, GWLP_USERDATA, 0);
        list->Wnd = nullptr;
        list->Box = nullptr;
    }
    if (!list || !list->Wnd) return DefWindowProcW(wnd, msg, wp, lp);
    return list->HandleMessage(msg, wp, lp);
}
