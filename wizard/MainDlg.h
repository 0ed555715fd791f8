// The setup wizard: the form, its eight pages and the moves between them. The form conducts:
// it builds the window, moves between pages and runs the close query; the pages with work of
// their own (destination, components, installing) are classes of their own that it calls.
#pragma once

#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "product/WizardChoices.h"
#include "wizard/DestDirPage.h"
#include "wizard/InstallingPage.h"
#include "wizard/SelCompPage.h"
#include "wizard/WizardLayout.h"

class TAttachedFiles;

inline constexpr int ModalResultNone = 0;
inline constexpr int ModalResultOk = 1;
inline constexpr int ModalResultCancel = 2;

class TMainDlgForm {
  public:
    // Builds the window (hidden), reads the saved choices, starts the two timers and shows the
    // welcome page. The payload archive must outlive the form.
    explicit TMainDlgForm(TAttachedFiles& files);
    // Also waits for a worker that still runs: it reads the payload.
    ~TMainDlgForm();
    TMainDlgForm(const TMainDlgForm&) = delete;
    TMainDlgForm& operator=(const TMainDlgForm&) = delete;

    // Shows the form and runs the program's message loop until a modal result is set and the
    // close query agrees; returns the modal result.
    int ShowModal();

    void GoToPage(std::uint8_t fromPage, std::uint8_t toPage);
    void BNClick(HWND button);
    void CancelBtnClick();
    // The first tab sheet whose tag equals the index; null when none does.
    HWND FindPageByTag(std::uint8_t tag) const;
    void FormCloseQuery(bool& canClose);

    // The tag of the page shown.
    std::uint8_t ActivePageTag() const;
    // Creates a page's controls with their first states, once; the welcome page exists from
    // the construction on, the others from their first entry, or earlier while the shown form
    // waits for input, each once the payload is whole and OLE has started. A build that throws leaves the page unbuilt, its sheet gone, so that the
    // next call builds it whole. BuildNextPage builds the first page not built yet and says
    // whether there was one.
    void BuildPage(std::size_t page);
    bool BuildNextPage();
    // One step of that building while the shown form waits for input (the page-build timer's
    // tick): from the first step on the payload may inflate, and a step builds the next page
    // only once the inflate has ended, so that no step holds the wizard up while it goes on.
    // Says whether a page was built.
    bool BuildPageWhileWaiting();
    // The timer whose tick that step is.
    static constexpr UINT_PTR PageBuildTimerId = 3;
    bool AllPagesBuilt() const;
    // The boxes' and rows' states copied into Choices (before the choices are used or saved).
    void ReadChoicesFromControls();
    HWND Handle() const { return Wnd; }

    bool MayClose = false;
    bool Constructed = false;
    int ModalResult = ModalResultNone;
    // Item i: the component shown in row i of SelCompLstBx.
    std::vector<std::uint8_t> RowComponents;
    // DestDir, CompsMask, Extensions, LastRunVersion, InstallStamp, SelectedComponents and the
    // states of the check boxes.
    TWizardChoices Choices;
    TWizardControls Controls;
    TAttachedFiles& Files;

    TDestDirPage DestDirPage{*this};
    TSelCompPage SelCompPage{*this};
    TInstallingPage InstallingPage{*this};

  private:
    static LRESULT CALLBACK WndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
    bool HandleCommand(int id, int code);
    // Lays the form out again at the new dots per inch and puts it where the system suggests.
    void ChangeDpi(int dpi, const RECT& suggested);
    bool EnterPage(std::uint8_t fromPage, std::uint8_t& toPage, HWND& focus);
    // Removes what a failed build of the page made.
    void DiscardPage(std::size_t page);
    void LoadLicense();
    // Joins the payload's inflate; a failure is kept for the modal loop to raise, and the
    // handler under way ends with EAbort.
    void WaitForPayload();

    HWND Wnd = nullptr;
    std::size_t ActivePage = 0;
    std::array<bool, 8> PageBuilt{};
    bool ChoicesLoaded = false;
    std::exception_ptr PayloadFailure;
    DWORD DriveMaskAtConstruction = 0;
    // The keyboard rests on the form itself, not on one of its controls.
    bool FocusOnForm = false;
};
