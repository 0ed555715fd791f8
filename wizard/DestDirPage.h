// Page 2, "Choose Destination Folder": the destination edit, the folder list and the drive box,
// and the tidying of what the user typed or picked before it becomes the destination.
#pragma once

#include <windows.h>

#include <string>

class TMainDlgForm;

class TDestDirPage {
  public:
    explicit TDestDirPage(TMainDlgForm& form) : Form(form) {}
    TDestDirPage(const TDestDirPage&) = delete;
    TDestDirPage& operator=(const TDestDirPage&) = delete;

    // Creates the page's controls on its tab sheet.
    void Build(HWND sheet);
    // Construction: the edit shows the destination in full.
    void OpenAt(const std::string& destDir);
    // Tidies the edit's text in place, so that what Next takes over is an absolute product
    // folder, never a drive root, the Program Files folder itself, or a relative path.
    void NormalizeDestDir();
    // The edit's text.
    std::string Destination() const;

    HWND DestDirEdt = nullptr, DestDirLstBx = nullptr, DestDirCmbBx = nullptr;

  private:
    TMainDlgForm& Form;
};
