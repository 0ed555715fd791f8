// Page 2, "Choose Destination Folder": the destination edit, the folder list and the drive box,
// the tidying of what the user typed or picked before it becomes the destination, and the drive
// poll that proposes a drive attached while the wizard runs.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "wizard/FileCtrl.h"

class TMainDlgForm;

class TDestDirPage {
  public:
    explicit TDestDirPage(TMainDlgForm& form) : Form(form) {}
    TDestDirPage(const TDestDirPage&) = delete;
    TDestDirPage& operator=(const TDestDirPage&) = delete;

    // Creates the page's controls on its tab sheet.
    void Build(HWND sheet);
    // Construction: the edit shows the destination in full, the list its nearest existing
    // folder, the drive box its drive.
    void OpenAt(const std::string& destDir);
    // Tidies the edit's text in place, so that what Next takes over is an absolute product
    // folder, never a drive root, the Program Files folder itself, or a relative path.
    void NormalizeDestDir();
    // The edit's text.
    std::string Destination() const;
    // The folder list's change: once the form is built, the open folder becomes the edit's text.
    void DestDirLstBxChange();
    // The drive timer's step, on every page: follows drives that appeared or vanished. Nothing
    // while the page has no drive box (not built, or its build failed).
    void PollDrives();
    // Forgets the controls of a build that failed halfway and destroys those that exist.
    void Discard();

    HWND DestDirEdt = nullptr;
    std::unique_ptr<TDirectoryListBox> DestDirLstBx;
    std::unique_ptr<TDriveComboBox> DestDirCmbBx;

  private:
    // The drive of the Program Files folder, lower case; where the shell names none, the
    // drive Windows is on.
    char ProgramFilesDrive() const;

    TMainDlgForm& Form;
    std::string ProgramFiles;
};
