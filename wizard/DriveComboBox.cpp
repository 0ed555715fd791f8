// The drive box: every drive from C: to Z: but the CD drives, with its label or network name.
#include "wizard/FileCtrl.h"

#include <algorithm>
#include <cctype>

#include "ui/Dpi.h"
#include "ui/FormHelpers.h"
#include "util/Errors.h"
#include "util/InstUtils.h"
#include "util/SystemLibrary.h"
#include "util/WideText.h"

namespace {

constexpr const char* ClassName = "TDriveComboBox";
constexpr int IconGap = 6;
constexpr DWORD NameBufferSize = 261;

char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}
char Upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// Drive letters and ASCII text only: the root of a drive letter.
std::string Root(char letter) {
    return std::string{letter, ':', '\\'};
}

// The system's critical-error boxes ("There is no disk in the drive") stay away while a
// drive that may not be ready is asked about.
class TNoCriticalErrorBoxes {
  public:
    TNoCriticalErrorBoxes() : Old(SetErrorMode(SEM_FAILCRITICALERRORS)) {}
    ~TNoCriticalErrorBoxes() { SetErrorMode(Old); }
    TNoCriticalErrorBoxes(const TNoCriticalErrorBoxes&) = delete;
    TNoCriticalErrorBoxes& operator=(const TNoCriticalErrorBoxes&) = delete;

  private:
    UINT Old;
};

using WNetGetConnectionWProc = DWORD(APIENTRY*)(LPCWSTR, LPWSTR, LPDWORD);

// mpr.dll is no static import: it comes from the system folder, once, and stays loaded.
WNetGetConnectionWProc NetConnectionLookup() {
    static const WNetGetConnectionWProc proc =
        LookUpProc<WNetGetConnectionWProc>(LoadSystemLibrary("mpr.dll"), "WNetGetConnectionW");
    return proc;
}

int FontHeight(HWND wnd, HFONT font) {
    const HDC dc = GetDC(wnd);
    const HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(wnd, dc);
    return tm.tmHeight;
}

} // namespace

std::string FileNameCase(std::string text, bool upper) {
    if (text.empty()) return text;
    if (GetSystemMetrics(SM_DBCSENABLED)) {
        // Double-byte systems change only ASCII letters; no byte of another character in UTF-8
        // is one.
        for (char& c : text) {
            if (c >= 'A' && c <= 'Z' && !upper) c = Lower(c);
            if (c >= 'a' && c <= 'z' && upper) c = Upper(c);
        }
        return text;
    }
    std::wstring wide = Widen(text);
    if (upper)
        CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    else
        CharLowerBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return Narrow(wide);
}

std::string VolumeText(char letter) {
    wchar_t name[NameBufferSize] = {};
    bool read;
    {
        TNoCriticalErrorBoxes quiet;
        read = GetVolumeInformationW(Widen(Root(letter)).c_str(), name, NameBufferSize, nullptr,
                                     nullptr, nullptr, nullptr, 0) != 0;
    }
    name[NameBufferSize - 1] = L'\0';
    const std::string label = read ? FileNameCase(Narrow(name), !std::islower(static_cast<unsigned char>(
                                                            letter)))
                                   : std::string();
    return label.empty() ? label : "[" + label + "]";
}

std::string NetworkText(char letter) {
    if (const auto getConnection = NetConnectionLookup()) {
        const wchar_t local[] = {static_cast<wchar_t>(Upper(letter)), L':', L'\0'};
        wchar_t remote[NameBufferSize] = {};
        DWORD size = NameBufferSize;
        if (getConnection(local, remote, &size) == NO_ERROR) {
            remote[NameBufferSize - 1] = L'\0';
            return FileNameCase(Narrow(remote), !std::islower(static_cast<unsigned char>(letter)));
        }
    }
    return VolumeText(letter);
}

TDriveComboBox::TDriveComboBox(HWND parent, int x, int y, int w, int h, int id, HFONT font) {
    ui::RegisterChildClass(ClassName, WndProc);
    // Placed in the 96-dpi layout, like every control of the form.
    CreateWindowExW(WS_EX_CONTROLPARENT, Widen(ClassName).c_str(), L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                    ui::Scale(x), ui::Scale(y), ui::Scale(w), ui::Scale(h), parent,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                    this);
    if (!Wnd) throw EWindowNotCreated("the drive box cannot be created");
    ui::RememberLayout(Wnd, x, y, w, h);
    w = ui::Scale(w), h = ui::Scale(h);
    // The drop-down part reaches below the box; the box itself is as high as its parent asked.
    Combo = CreateWindowExW(0, L"COMBOBOX", L"",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST |
                                CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                            0, 0, w, h + 200, Wnd,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                            GetModuleHandleW(nullptr), nullptr);
    if (!Combo) throw EWindowNotCreated("the drive box cannot be created");
    SetFont(font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    BuildDriveList();
    SelectDrive(Drive);
}

TDriveComboBox::~TDriveComboBox() {
    if (List) List->Combo = nullptr;
    if (Wnd) DestroyWindow(Wnd);
}

void TDriveComboBox::SetFont(HFONT font) {
    Font = font;
    SendMessageW(Combo, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // Rows: the font's height and a little air, never lower than the drive picture.
    const int rowHeight = std::max(FontHeight(Combo, font) + ui::Scale(4), FixedIcon.Height());
    SendMessageW(Combo, CB_SETITEMHEIGHT, 0, rowHeight);
    // The closed box keeps the height its parent gave the control.
    RECT box{}, client{};
    GetWindowRect(Combo, &box);
    GetClientRect(Wnd, &client);
    const int frame = (box.bottom - box.top) -
                      static_cast<int>(SendMessageW(Combo, CB_GETITEMHEIGHT, WPARAM(-1), 0));
    const int field = client.bottom - frame;
    if (field > 0) SendMessageW(Combo, CB_SETITEMHEIGHT, WPARAM(-1), field);
}

void TDriveComboBox::SetDirList(TDirectoryListBox* list) {
    if (List) List->Combo = nullptr;
    List = list;
    if (List) List->Combo = this;
}

void TDriveComboBox::BuildDriveList() {
    SendMessageW(Combo, CB_RESETCONTENT, 0, 0);
    Mask = GetLogicalDrives();
    // A: and B: are floppy drives that nobody installs to and that would make the drive
    // light blink on every look.
    for (int number = 2; number <= 25; ++number) {
        if (!(Mask & (DWORD{1} << number))) continue;
        const char letter = static_cast<char>('a' + number);
        const std::string root = Root(letter);
        const UINT type = GetDriveTypeW(Widen(root).c_str());
        if (type == DRIVE_CDROM) continue; // nothing can be installed onto a CD
        const std::string text = type == DRIVE_REMOTE ? NetworkText(letter) : VolumeText(letter);
        const TFileCtrlIcon icon =
            IsRemovableDrive(root) ? TFileCtrlIcon::RemovableDrive : TFileCtrlIcon::FixedDrive;
        const std::wstring entry = Widen(std::string{letter} + ": " + text);
        const LRESULT at =
            SendMessageW(Combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
        if (at >= 0) SendMessageW(Combo, CB_SETITEMDATA, at, static_cast<LPARAM>(icon));
    }
}

void TDriveComboBox::SelectDrive(char letter) {
    if (SelectedEntry() >= 0 && Upper(letter) == Upper(Drive)) return;
    Drive = Lower(letter);
    for (int i = 0; i < EntryCount(); ++i) {
        const std::string text = EntryText(i);
        if (text.size() >= 2 && Upper(text[0]) == Upper(Drive) && text[1] == ':') {
            SendMessageW(Combo, CB_SETCURSEL, i, 0);
            break;
        }
    }
    if (List) List->SwitchListDrive(Drive);
}

int TDriveComboBox::EntryCount() const {
    return static_cast<int>(SendMessageW(Combo, CB_GETCOUNT, 0, 0));
}

std::string TDriveComboBox::EntryText(int index) const {
    const LRESULT length = SendMessageW(Combo, CB_GETLBTEXTLEN, index, 0);
    if (length < 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT got =
        SendMessageW(Combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return Narrow(text);
}

TFileCtrlIcon TDriveComboBox::EntryIcon(int index) const {
    return static_cast<TFileCtrlIcon>(SendMessageW(Combo, CB_GETITEMDATA, index, 0));
}

int TDriveComboBox::SelectedEntry() const {
    return static_cast<int>(SendMessageW(Combo, CB_GETCURSEL, 0, 0));
}

std::string TDriveComboBox::ShownText() const {
    const int selected = SelectedEntry();
    return selected < 0 ? std::string() : EntryText(selected);
}

void TDriveComboBox::SelectEntryByText(const std::string& text) {
    for (int i = 0; i < EntryCount(); ++i)
        if (EqualNoCase(EntryText(i), text)) {
            SendMessageW(Combo, CB_SETCURSEL, i, 0);
            return;
        }
    SendMessageW(Combo, CB_SETCURSEL, WPARAM(-1), 0);
}

void TDriveComboBox::DrawEntry(const DRAWITEMSTRUCT& item) const {
    const HDC dc = item.hDC;
    RECT r = item.rcItem;
    // Window colours also for the selected entry: the box shows a drive, not a highlight.
    FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    if (item.itemID != UINT(-1)) {
        const std::wstring text = Widen(EntryText(static_cast<int>(item.itemID)));
        const auto& icon = static_cast<TFileCtrlIcon>(item.itemData) ==
                                   TFileCtrlIcon::RemovableDrive
                               ? RemovableIcon
                               : FixedIcon;
        const int height = r.bottom - r.top;
        icon.Draw(dc, r.left + ui::Scale(2), r.top + (height - icon.Height()) / 2);
        const HGDIOBJ old = SelectObject(dc, Font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        RECT textRect{r.left + ui::Scale(2 + IconGap) + icon.Width(), r.top, r.right, r.bottom};
        // "&" in a label is a letter here, not an accelerator mark.
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        SelectObject(dc, old);
    }
    if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &r);
}

LRESULT TDriveComboBox::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_COMMAND:
        if (reinterpret_cast<HWND>(lp) == Combo && HIWORD(wp) == CBN_SELCHANGE) {
            // The user's choice: the drive named by the entry's first character.
            const std::string text = ShownText();
            if (!text.empty()) SelectDrive(text[0]);
            return 0;
        }
        break;
    case WM_DRAWITEM:
        DrawEntry(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
        return TRUE;
    case WM_SETFONT:
        if (Combo) SetFont(reinterpret_cast<HFONT>(wp));
        return 0;
    case ui::LayoutDpiChanged: {
        // The box has its new size and font: the drop-down part follows, and the rows take
        // the pictures at the new scale.
        RECT client{};
        GetClientRect(Wnd, &client);
        FixedIcon.Reload();
        RemovableIcon.Reload();
        SetWindowPos(Combo, nullptr, 0, 0, client.right, client.bottom + ui::Scale(200),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetFont(Font);
        return 0;
    }
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(Font);
    case WM_SETFOCUS:
        if (Combo) SetFocus(Combo);
        return 0;
    case WM_ENABLE:
        if (Combo) EnableWindow(Combo, static_cast<BOOL>(wp));
        return 0;
    }
    return DefWindowProcW(Wnd, msg, wp, lp);
}

LRESULT CALLBACK TDriveComboBox::WndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* created =
            static_cast<TDriveComboBox*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
        created->Wnd = wnd;
    }
    auto* box = reinterpret_cast<TDriveComboBox*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
    if (msg == WM_NCDESTROY && box) {
        SetWindowLongPtrW(wnd, GWLP_USERDATA, 0);
        box->Wnd = nullptr;
        box->Combo = nullptr;
    }
    if (!box || !box->Wnd) return DefWindowProcW(wnd, msg, wp, lp);
    return box->HandleMessage(msg, wp, lp);
}
