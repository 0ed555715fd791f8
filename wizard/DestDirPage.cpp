#include "wizard/DestDirPage.h"

#include <shlobj.h>

#include "ui/FormHelpers.h"
#include "util/InstUtils.h"
#include "wizard/ControlIds.h"
#include "wizard/MainDlg.h"
#include "wizard/WizardTexts.h"

namespace {

namespace Id = WizardIds;

// The drive a text without a drive part is put on: the Program Files drive, in lower case as
// the drive box shows drives.
std::string DefaultDrive() {
    const std::string programFiles = GetShellFolder(CSIDL_PROGRAM_FILES);
    char letter = 'c';
    if (programFiles.size() >= 2 && programFiles[1] == ':' && IsCharAlphaA(programFiles[0]))
        letter = static_cast<char>(programFiles[0] | 0x20); // drive letters are ASCII
    return std::string(1, letter) + ":";
}

} // namespace

void TDestDirPage::Build(HWND sheet) {
    HWND label = ui::CreateControl(sheet, "STATIC", WizardTexts::DestDirIntro, WS_VISIBLE | SS_LEFT,
                                   11, 7, 10, 10, Id::DestDirLbl);
    ui::SizeToText(label);
    DestDirEdt = ui::CreateControl(sheet, "EDIT", "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 11,
                                   26, 345, 21, Id::DestDirEdt, WS_EX_CLIENTEDGE);
    DestDirLstBx = ui::CreateControl(
        sheet, "LISTBOX", "",
        WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 11, 48, 345, 174,
        Id::DestDirLstBx, WS_EX_CLIENTEDGE);
    DestDirCmbBx =
        ui::CreateControl(sheet, "COMBOBOX", "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                          11, 225, 345, 200, Id::DestDirCmbBx);
}

void TDestDirPage::OpenAt(const std::string& destDir) {
    SetWindowTextA(DestDirEdt, destDir.c_str());
}

std::string TDestDirPage::Destination() const {
    return ui::GetText(DestDirEdt);
}

void TDestDirPage::NormalizeDestDir() {
    std::string s = Destination();
    while (!s.empty() && s.front() == ' ')
        DeleteFirstChar(s);
    while (!s.empty() && s.back() == ' ')
        DeleteLastChar(s);
    if (DrivePart(s).empty()) s = DefaultDrive();
    if (LastChar(s) == '\\') DeleteLastChar(s);
    const std::size_t nameStart = s.find_last_of("\\:");
    const bool noName = nameStart == std::string::npos ? s.empty() : nameStart + 1 == s.size();
    const std::string programFiles = GetShellFolder(CSIDL_PROGRAM_FILES);
    if (noName || (!programFiles.empty() && EqualNoCase(s, programFiles))) s = JoinPath(s, "Sarvello");
    SetWindowTextA(DestDirEdt, s.c_str());
}
