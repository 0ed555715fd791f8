#include "wizard/DestDirPage.h"

#include <shlobj.h>

#include "product/DestDirRule.h"
#include "ui/FormHelpers.h"
#include "util/InstUtils.h"
#include "wizard/ControlIds.h"
#include "wizard/MainDlg.h"
#include "wizard/WizardTexts.h"

namespace {

namespace Id = WizardIds;

bool IsDriveLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
char LowerLetter(char c) {
    return static_cast<char>(c | 0x20); // drive letters are ASCII
}

} // namespace

void TDestDirPage::Build(HWND sheet) {
    ProgramFiles = GetShellFolder(CSIDL_PROGRAM_FILES);
    HWND label = ui::CreateControl(sheet, "STATIC", WizardTexts::DestDirIntro, WS_VISIBLE | SS_LEFT,
                                   11, 7, 10, 10, Id::DestDirLbl);
    ui::SizeToText(label);
    DestDirEdt = ui::CreateControl(sheet, "EDIT", "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 11,
                                   26, 345, 21, Id::DestDirEdt, WS_EX_CLIENTEDGE);
    DestDirLstBx = std::make_unique<TDirectoryListBox>(sheet, 11, 48, 345, 174, Id::DestDirLstBx,
                                                       ui::DefaultFont(), ProgramFiles,
                                                       [this] { DestDirLstBxChange(); });
    DestDirCmbBx = std::make_unique<TDriveComboBox>(sheet, 11, 225, 345, 19, Id::DestDirCmbBx,
                                                    ui::DefaultFont());
    DestDirCmbBx->SetDirList(DestDirLstBx.get());
}

void TDestDirPage::OpenAt(const std::string& destDir) {
    ui::PutText(DestDirEdt, destDir);
    // The form is not built yet: the list may open an ancestor, the edit keeps the full text.
    DestDirLstBx->SetListFolder(destDir);
}

std::string TDestDirPage::Destination() const {
    return ui::GetText(DestDirEdt);
}

void TDestDirPage::DestDirLstBxChange() {
    if (!Form.Constructed) return;
    const std::string folder = DestDirLstBx->ListFolder();
    // The rows above a share in a network path's list ("\\", "\\server") are no place to
    // install: tidied, they would name a folder of another drive. The edit keeps its text.
    if (!HasDestDirRoot(folder)) return;
    ui::PutText(DestDirEdt, folder);
    NormalizeDestDir();
}

char TDestDirPage::ProgramFilesDrive() const {
    return ::ProgramFilesDrive(ProgramFiles);
}

void TDestDirPage::NormalizeDestDir() {
    // The drive shown, and the Program Files drive while no drive has been chosen yet.
    char drive = DestDirCmbBx->SelectedDrive();
    if (!IsDriveLetter(drive)) drive = ProgramFilesDrive();
    ui::PutText(DestDirEdt, TidyDestDir(Destination(), drive, ProgramFiles));
}

void TDestDirPage::Discard() {
    DestDirCmbBx.reset();
    DestDirLstBx.reset();
    DestDirEdt = nullptr; // a child of the sheet, which goes with it
}

void TDestDirPage::PollDrives() {
    if (!DestDirCmbBx) return;
    auto& drives = *DestDirCmbBx;
    const DWORD mask = GetLogicalDrives();
    const DWORD old = drives.DriveMask();
    if (mask == old) return;
    const std::string shown = drives.ShownText();
    drives.BuildDriveList();
    if (mask < old) {
        // A drive vanished (or, between two polls, more vanished than appeared).
        const char selected = drives.SelectedDrive();
        const bool stillThere =
            IsDriveLetter(selected) && (mask & (DWORD{1} << (LowerLetter(selected) - 'a')));
        if (stillThere)
            drives.SelectEntryByText(shown);
        else
            drives.SelectDrive(ProgramFilesDrive());
        return;
    }
    // A drive appeared: the first new one from C: on is proposed at once.
    for (int number = 2; number <= 25; ++number) {
        const DWORD bit = DWORD{1} << number;
        if ((mask & bit) && !(old & bit)) {
            drives.SelectDrive(static_cast<char>('a' + number));
            return;
        }
    }
}
