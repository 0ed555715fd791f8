// The destination page's drive box and folder list, controls of their own. Each is a small
// window of ours holding one standard control (a drop-down list, a list box) whose rows it
// draws and whose notifications it handles itself, so that it works on any parent window. The
// standard control inside carries the same id: a search by id from the form meets the outer
// window first, and GetDlgItem(outer, id) gives the inner one.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/TransparentBitmap.h"

// The pictures in front of the entries and rows, kept as each row's data.
enum class TFileCtrlIcon : std::uint8_t { FixedDrive, RemovableDrive, OpenFolder, ClosedFolder };

// Lower- or upper-cased as the system does for file names: by the user's locale, but on a
// double-byte system only the ASCII letters, so that no lead or trail byte changes.
std::string FileNameCase(std::string text, bool upper);
// The drive box's text for a drive: its volume label as "[label]", or empty text when it has
// none or is not ready (no error box is ever shown). Lower case for a lower-case letter.
std::string VolumeText(char letter);
// The remote name of a network drive ("\\server\share"), lower-cased like a label; the volume
// text when the connection cannot be read.
std::string NetworkText(char letter);
// The number of backslashes in the folder once one final backslash is dropped: "C:\" is 0.
int FolderDepth(const std::string& folder);

class TDirectoryListBox;

class TDriveComboBox {
  public:
    // Lists the drives at once; no entry is selected until a drive is chosen.
    TDriveComboBox(HWND parent, int x, int y, int w, int h, int id, HFONT font);
    ~TDriveComboBox();
    TDriveComboBox(const TDriveComboBox&) = delete;
    TDriveComboBox& operator=(const TDriveComboBox&) = delete;

    // The control as its parent sees it (it carries the id), and the drop-down list inside it.
    HWND Handle() const { return Wnd; }
    HWND ComboWnd() const { return Combo; }

    // The drive shown, lower case; a space before a drive is chosen.
    char SelectedDrive() const { return Drive; }
    // GetLogicalDrives() of the last BuildDriveList, or the mask kept with KeepDriveMask.
    DWORD DriveMask() const { return Mask; }
    // The drives to compare with from now on, seen before this box was built (its form saw
    // them at its construction); the entries stay as listed.
    void KeepDriveMask(DWORD mask) { Mask = mask; }
    TDirectoryListBox* DirList() const { return List; }
    // Also makes this box the list's DriveCombo.
    void SetDirList(TDirectoryListBox* list);

    // C: to Z: in order, CD drives left out; leaves no entry selected.
    void BuildDriveList();
    // Shows the drive and moves the folder list to it (by the product-folder rule).
    void SelectDrive(char letter);

    int EntryCount() const;
    std::string EntryText(int index) const;
    TFileCtrlIcon EntryIcon(int index) const;
    // The selected entry's index, -1 for none; its text, empty for none.
    int SelectedEntry() const;
    std::string ShownText() const;
    // Selects the first entry whose text equals text, case aside; none when no entry does.
    // Neither SelectedDrive nor the folder list changes.
    void SelectEntryByText(const std::string& text);

  private:
    friend class TDirectoryListBox;
    static LRESULT CALLBACK WndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
    void SetFont(HFONT font);
    void DrawEntry(const DRAWITEMSTRUCT& item) const;

    HWND Wnd = nullptr, Combo = nullptr;
    HFONT Font = nullptr;
    char Drive = ' ';
    DWORD Mask = 0;
    TDirectoryListBox* List = nullptr;
    ui::TTransparentBitmap FixedIcon{"FIXEDDRIVE"}, RemovableIcon{"REMOVABLEDRIVE"};
};

class TDirectoryListBox {
  public:
    // programFiles: the Program Files folder, empty when the shell cannot name one.
    // onChange: raised after every rebuild that follows a change of ListFolder; required.
    TDirectoryListBox(HWND parent, int x, int y, int w, int h, int id, HFONT font,
                      std::string programFiles, std::function<void()> onChange);
    ~TDirectoryListBox();
    TDirectoryListBox(const TDirectoryListBox&) = delete;
    TDirectoryListBox& operator=(const TDirectoryListBox&) = delete;

    HWND Handle() const { return Wnd; }
    HWND ListWnd() const { return Box; }

    // The open folder; at first a lone character 0, which equals no real folder.
    const std::string& ListFolder() const { return Folder; }
    TDriveComboBox* DriveCombo() const { return Combo; }
    bool KeepCase() const { return KeepsCase; }
    bool CaseSensitive() const { return IsCaseSensitive; }

    // Opens the folder, or its nearest existing ancestor, and shows its drive in the drive box.
    void SetListFolder(const std::string& path);
    // Moves to another drive: the Program Files folder's product folder on its own drive, else
    // the same path there when it exists, else the drive's root.
    void SwitchListDrive(char letter);
    // The rows from the drive's root down to the open folder, then its subfolders, sorted.
    void BuildFolderList();

    int RowCount() const;
    // A row's full folder path, its picture, the text drawn for it and its indent in pixels.
    std::string RowPath(int row) const;
    TFileCtrlIcon RowIcon(int row) const;
    std::string RowText(int row) const;
    int RowIndent(int row) const;
    int SelectedRow() const;

  private:
    friend class TDriveComboBox;
    static LRESULT CALLBACK WndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
    void DrawRow(const DRAWITEMSTRUCT& item) const;
    void AddRow(int at, const std::string& path, TFileCtrlIcon icon);
    bool SameFolder(const std::string& a, const std::string& b) const;

    HWND Wnd = nullptr, Box = nullptr;
    HFONT Font = nullptr;
    std::string Folder{'\0'};
    std::vector<std::string> RowPaths; // row by row, as the list box holds them
    std::string ProgramFiles;
    std::function<void()> OnChange;
    TDriveComboBox* Combo = nullptr;
    bool ChangingDrive = false;
    // Shown names keep the volume's letter case when the flags cannot be read: a name is
    // better shown as it is on disk than guessed; comparisons then ignore case, as Windows does.
    bool KeepsCase = true, IsCaseSensitive = false;
    ui::TTransparentBitmap OpenIcon{"OPENFOLDER"}, ClosedIcon{"CLOSEDFOLDER"};
};
