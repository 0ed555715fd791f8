#include "wizard/MainDlg.h"

#include <commctrl.h>

#include <exception>
#include <iterator>

#include "product/Associations.h"
#include "product/Choices.h"
#include "product/FolderLayout.h"
#include "product/RunningInstance.h"
#include "product/Shortcuts.h"
#include "product/UpdateLog.h"
#include "engine/AttachFiles.h"
#include "ui/CheckListBox.h"
#include "ui/CommonControls.h"
#include "ui/Dpi.h"
#include "ui/ErrorReport.h"
#include "ui/FormHelpers.h"
#include "ui/MessageDialog.h"
#include "util/Errors.h"
#include "util/InstUtils.h"
#include "util/InstallLog.h"
#include "util/Ole.h"
#include "util/TextLines.h"
#include "wizard/ControlIds.h"
#include "wizard/ResConst.h"
#include "wizard/WizardTexts.h"
#include "util/WideText.h"

namespace {

namespace Id = WizardIds;
namespace T = WizardTexts;

constexpr UINT_PTR StatusTimerId = 1;
constexpr UINT StatusTimerPeriod = 100;
constexpr UINT_PTR DriveTimerId = 2;
constexpr UINT DriveTimerPeriod = 1000;
// Builds the pages not built yet, one per tick (TMainDlgForm::PageBuildTimerId), once the form
// shows and the payload has inflated. A timer's message comes only when no other waits, so input
// never waits for more than one page, and the form counts as idle (waiting for input) as soon
// as it shows.
constexpr UINT PageBuildTimerPeriod = 1;

constexpr DWORD FormStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_BORDER | WS_CLIPCHILDREN;
constexpr DWORD FormExStyle = WS_EX_CONTROLPARENT | WS_EX_WINDOWEDGE | WS_EX_APPWINDOW;

void RegisterFormClass(WNDPROC proc, HICON icon) {
    const std::wstring name = Widen(Id::FormClassName);
    WNDCLASSW wc{};
    const HINSTANCE inst = GetModuleHandleW(nullptr);
    if (GetClassInfoW(inst, name.c_str(), &wc)) return;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = DLGWINDOWEXTRA; // the dialog manager keeps its state there
    wc.hInstance = inst;
    // The class icon also gives the title bar its small picture.
    wc.hIcon = icon;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = name.c_str();
    RegisterClassW(&wc);
}

// The platform's format routine run with the empty text: "%s" vanishes.
std::string FormatWithEmpty(const char* pattern) {
    std::string s = pattern;
    for (std::size_t at; (at = s.find("%s")) != std::string::npos;)
        s.erase(at, 2);
    return s;
}

bool IsTicked(HWND box) {
    return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
}
void SetTicked(HWND box, bool ticked) {
    SendMessageW(box, BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Ends a suspension of the install log whatever way the scope is left.
struct TInstallLogSuspension {
    TInstallLogSuspension() { SuspendInstallLog(); }
    ~TInstallLogSuspension() { ResumeInstallLog(); }
    TInstallLogSuspension(const TInstallLogSuspension&) = delete;
    TInstallLogSuspension& operator=(const TInstallLogSuspension&) = delete;
};

// A read-only text box has no use for Enter and Esc, but a multi-line edit keeps both keys for
// itself: handed to the form, they press the default button and Cancel as everywhere else.
void RouteDialogKeys(MSG& msg) {
    if (msg.message != WM_KEYDOWN || (msg.wParam != VK_RETURN && msg.wParam != VK_ESCAPE)) return;
    wchar_t cls[16] = {};
    GetClassNameW(msg.hwnd, cls, static_cast<int>(std::size(cls)));
    const LONG style = GetWindowLongW(msg.hwnd, GWL_STYLE);
    if (lstrcmpiW(cls, L"Edit") == 0 && (style & ES_MULTILINE) && (style & ES_READONLY))
        msg.hwnd = GetAncestor(msg.hwnd, GA_ROOT);
}

} // namespace

TMainDlgForm::TMainDlgForm(TAttachedFiles& files) : Files(files) {
    // The application's icon, loaded once: the class's and the taskbar's.
    const HICON icon = LoadIconA(GetModuleHandleW(nullptr), MAKEINTRESOURCEA(1));
    RegisterFormClass(WndProc, icon);
    ui::RegisterPanelClass();
    LoadCommonControls();

    // Centred on the screen's work area, with a client area of the layout's size.
    RECT frame{0, 0, ui::Scale(FormClientWidth), ui::Scale(FormClientHeight)};
    AdjustWindowRectEx(&frame, FormStyle, FALSE, FormExStyle);
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    CreateWindowExW(FormExStyle, Widen(Id::FormClassName).c_str(), Widen(ResConst::SetupTitle).c_str(),
                    FormStyle,
                    work.left + (work.right - work.left - w) / 2,
                    work.top + (work.bottom - work.top - h) / 2, w, h, nullptr, nullptr,
                    GetModuleHandleW(nullptr), this);
    if (!Wnd) throw EWindowNotCreated("the wizard window cannot be created");
    // An error out of the rest of the construction (a damaged payload, say) takes the window
    // with it: its procedure must not meet this object once it is gone, and nothing of the
    // wizard stays on screen while the error is reported.
    struct TDestroyOnError {
        HWND& Wnd;
        int Pending = std::uncaught_exceptions();
        ~TDestroyOnError() {
            if (std::uncaught_exceptions() > Pending && Wnd) DestroyWindow(Wnd);
        }
    } destroyOnError{Wnd};

    if (icon) SendMessageW(Wnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));

    // Every child window costs a round trip to the window server: the frame and the welcome
    // page come now, the other pages when first entered or while the wizard waits for input.
    BuildWizardFrame(Wnd, Controls);
    SendMessageW(Wnd, DM_SETDEFID, Id::NextBtn, 0);
    for (std::uint8_t tag = 1; tag < Controls.PgCtrl.size(); ++tag)
        Controls.PgCtrl[tag].Tag = tag;
    BuildPage(0);
    // The drives as the construction sees them: the destination page's drive box, whenever it
    // is built, compares with these at once (a drive attached while the first pages show is
    // proposed on it).
    DriveMaskAtConstruction = GetLogicalDrives();

    // The payload may still be inflating on its helper thread while the windows above were
    // built; its fingerprint is known by now. One that is not the stream's stops the setup
    // here, before the choices are read (no registry key is opened) and before anything is
    // shown. The welcome page needs nothing of the payload, so the wizard shows while the
    // inflate goes on; every other page waits for it (BuildPage).
    Files.WaitVerified();
    LoadChoices(Choices, CommandLineText());
    ChoicesLoaded = true;

    SetTimer(Wnd, StatusTimerId, StatusTimerPeriod, nullptr);
    SetTimer(Wnd, DriveTimerId, DriveTimerPeriod, nullptr);

    GoToPage(255, 0);
    Constructed = true;
}

TMainDlgForm::~TMainDlgForm() {
    RowComponents.clear();
    if (Wnd) {
        KillTimer(Wnd, StatusTimerId);
        KillTimer(Wnd, DriveTimerId);
        KillTimer(Wnd, PageBuildTimerId);
        DestroyWindow(Wnd);
    }
}

void TMainDlgForm::BuildPage(std::size_t page) {
    if (page >= PageBuilt.size() || PageBuilt[page]) return;
    // The pages' first states come from the choices; only the welcome page is built before
    // they are read, and it takes none.
    if (page != 0 && !ChoicesLoaded)
        throw ELogicError("a page was built before the choices were read");
    if (page != 0) {
        WaitForPayload();
        StartOle();
    }
    // A build that fails halfway (no window handles left, say) leaves nothing behind: the page
    // counts as not built, and its next entry builds it whole.
    struct TDiscardOnError {
        TMainDlgForm& Form;
        std::size_t Page;
        int Pending = std::uncaught_exceptions();
        ~TDiscardOnError() {
            if (std::uncaught_exceptions() > Pending) Form.DiscardPage(Page);
        }
    } discardOnError{*this, page};
    BuildWizardSheet(Wnd, Controls, page);
    const HWND sheet = Controls.PgCtrl[page].Wnd;
    switch (page) {
    case 0:
        BuildWizardPage(Controls, page);
        ui::PutText(Controls.WelcomeLbl, ui::WithLineBreaks(FormatWithEmpty(T::Welcome)));
        break;
    case 2: {
        DestDirPage.Build(sheet);
        {
            // As the construction did before the form counted as constructed: the list opens
            // at the destination (or its nearest existing folder) and the edit keeps it in full.
            struct TRestore {
                bool& Flag;
                const bool Value;
                ~TRestore() { Flag = Value; }
            } restore{Constructed, Constructed};
            Constructed = false;
            DestDirPage.OpenAt(Choices.DestDir);
        }
        // The box lists the drives there are now; a drive attached or removed since the
        // construction is proposed or let go at once, as the drive timer would have done had
        // the box listed the drives then.
        DestDirPage.DestDirCmbBx->KeepDriveMask(DriveMaskAtConstruction);
        DestDirPage.PollDrives();
        break;
    }
    case 3:
        SelCompPage.Build(sheet);
        SelCompPage.FillRows(Choices.CheckStates);
        break;
    case 4:
        BuildWizardPage(Controls, page);
        SetTicked(Controls.InstallToAllChkBx, Choices.InstallToAll);
        break;
    case 7:
        BuildWizardPage(Controls, page);
        ui::PutText(Controls.FinishLbl, ui::WithLineBreaks(FormatWithEmpty(T::Finish)));
        SetTicked(Controls.FinishChkBx, Choices.Launch);
        break;
    default:
        BuildWizardPage(Controls, page);
        break;
    }
    PageBuilt[page] = true;
}

void TMainDlgForm::DiscardPage(std::size_t page) {
    if (page == 2) DestDirPage.Discard();
    if (Controls.PgCtrl[page].Wnd) DestroyWindow(Controls.PgCtrl[page].Wnd);
    Controls.PgCtrl[page].Wnd = nullptr;
}

void TMainDlgForm::WaitForPayload() {
    // Once joined, the archive answers at once.
    try {
        Files.WaitLoaded();
    } catch (...) {
        // Inflating found what the fingerprint could not (or memory ran out): the setup ends
        // as it does for a payload damaged at start. The handler under way ends quietly and
        // the modal loop hands the error on.
        PayloadFailure = std::current_exception();
        // Nothing more can be built: the ticks would only meet the same failure again, every
        // millisecond, while the error is reported.
        KillTimer(Wnd, PageBuildTimerId);
        throw EAbort();
    }
}

bool TMainDlgForm::BuildPageWhileWaiting() {
    // Asked before the release: the first step, which comes once the shown wizard waits for
    // input, only lets the inflate begin. Until then it would take a processor that showing the
    // window needs; afterwards a join would freeze the wizard for as long as the inflate takes.
    const bool inflated = Files.LoadEnded();
    Files.ReleaseInflate();
    return inflated && BuildNextPage();
}

bool TMainDlgForm::BuildNextPage() {
    for (std::size_t page = 0; page < PageBuilt.size(); ++page) {
        if (!PageBuilt[page]) {
            BuildPage(page);
            return true;
        }
    }
    return false;
}

bool TMainDlgForm::AllPagesBuilt() const {
    for (const bool built : PageBuilt)
        if (!built) return false;
    return true;
}

int TMainDlgForm::ShowModal() {
    ShowWindow(Wnd, SW_SHOW);
    SetForegroundWindow(Wnd);
    UpdateWindow(Wnd);
    // The pages not entered yet are built while the wizard waits, the held inflate first;
    // pressing Next builds the page entered at once (after the inflate, if need be).
    if (!AllPagesBuilt()) SetTimer(Wnd, PageBuildTimerId, PageBuildTimerPeriod, nullptr);
    ModalResult = ModalResultNone;
    MSG msg;
    for (;;) {
        if (PayloadFailure) {
            ShowWindow(Wnd, SW_HIDE);
            std::rethrow_exception(PayloadFailure);
        }
        if (ModalResult != ModalResultNone) {
            // An error inside the close query keeps the wizard open, as a refusal would.
            bool canClose = false;
            ui::RunHandler([&] { FormCloseQuery(canClose); });
            if (canClose) break;
            ModalResult = ModalResultNone;
        }
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) { // someone asked the program to end: pass it on after closing
            PostQuitMessage(static_cast<int>(msg.wParam));
            ModalResult = ModalResultCancel;
            break;
        }
        if (got < 0) break;
        RouteDialogKeys(msg);
        if (!IsDialogMessageW(Wnd, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    ShowWindow(Wnd, SW_HIDE);
    return ModalResult;
}

std::uint8_t TMainDlgForm::ActivePageTag() const {
    return Controls.PgCtrl[ActivePage].Tag;
}

HWND TMainDlgForm::FindPageByTag(std::uint8_t tag) const {
    for (const auto& sheet : Controls.PgCtrl)
        if (sheet.Tag == tag) return sheet.Wnd;
    return nullptr;
}

void TMainDlgForm::BNClick(HWND button) {
    const std::uint8_t t = ActivePageTag();
    GoToPage(t, static_cast<std::uint8_t>(button == Controls.BackBtn ? t - 1 : t + 1));
}

void TMainDlgForm::CancelBtnClick() {
    ModalResult = ModalResultCancel;
}

void TMainDlgForm::FormCloseQuery(bool& canClose) {
    canClose = InstallingPage.CloseQuery(MayClose);
    MayClose = canClose;
}

void TMainDlgForm::ReadChoicesFromControls() {
    // A page never shown still holds the states it was built with, as the boxes would.
    for (const std::size_t page : {3, 4, 6, 7})
        BuildPage(page);
    Choices.InstallToAll = IsTicked(Controls.InstallToAllChkBx);
    Choices.Launch = IsTicked(Controls.FinishChkBx);
    for (std::size_t i = 0; i < Controls.AssocChkBx.size(); ++i)
        Choices.AssocChecked[i] = IsTicked(Controls.AssocChkBx[i]);
    Choices.CheckStates = SelCompPage.CheckStates();
}

void TMainDlgForm::LoadLicense() {
    EnableWindow(Controls.NextBtn, FALSE);
    EnableWindow(Controls.CancelBtn, FALSE);
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    std::string temp;
    bool extracted;
    {
        // The temporary copy is no part of the installation.
        TInstallLogSuspension suspension;
        extracted = Files.ExtractToNewTempFile("License.txt", temp);
    }
    if (!extracted) {
        MayClose = true;
        ModalResult = ModalResultCancel;
        return;
    }
    try {
        std::string text;
        if (!ReadTextFile(temp, text)) throw EAbort();
        // The licence is written in the system's code page.
        text = JoinLinesCrLf(SplitLines(Utf8FromAnsi(text)));
        ui::PutText(Controls.LicenseMemo, text);
    } catch (...) {
        // An unreadable copy leaves the memo empty; the next entry from the welcome page
        // tries again.
    }
    DeleteFileText(temp);
}

bool TMainDlgForm::EnterPage(std::uint8_t fromPage, std::uint8_t& toPage, HWND& focus) {
    switch (toPage) {
    case 0:
        return true;
    case 1:
        if (fromPage == 0 && GetWindowTextLengthW(Controls.LicenseMemo) == 0) {
            if (IsMainProgramRunning()) {
                MessageDlg(T::RunningInstance, mtInformation, mbOK);
                return false;
            }
            LoadLicense();
        }
        focus = Controls.LicenseMemo;
        return true;
    case 2:
        if (fromPage == 1 && !IsTicked(Controls.LicenseChkBx)) {
            if (MessageDlg(T::LicenseRefusal, mtInformation, mbYes | mbNo) == mrYes) {
                MayClose = true;
                ModalResult = ModalResultCancel;
            }
            return false;
        }
        focus = DestDirPage.DestDirEdt;
        return true;
    case 3:
        if (fromPage == 2) {
            DestDirPage.NormalizeDestDir();
            // The only place the destination typed or picked on page 2 is taken over.
            Choices.DestDir = DestDirPage.Destination();
        }
        SelCompPage.ComputeComponentSizes();
        focus = SelCompPage.SelCompLstBx->Handle();
        return true;
    case 4:
        ShowWindow(Controls.InstallToAllChkBx, IsPortable(Choices.DestDir) ? SW_HIDE : SW_SHOW);
        focus = Controls.NextBtn;
        return true;
    case 5:
        if (IsMainProgramRunning()) {
            MessageDlg(T::RunningInstance, mtInformation, mbOK);
            return false;
        }
        return true;
    case 6: {
        const LRESULT max = SendMessageW(Controls.InstallingProgressBar, PBM_GETRANGE, FALSE, 0);
        SendMessageW(Controls.InstallingProgressBar, PBM_SETPOS, static_cast<WPARAM>(max), 0);
        const auto ticked = AssocChecksFromExtensions(Choices.Extensions);
        for (std::size_t i = 0; i < Controls.AssocChkBx.size(); ++i)
            SetTicked(Controls.AssocChkBx[i], ticked[i]);
        focus = Controls.AssocChkBx[0];
        return true;
    }
    case 7:
        ReadChoicesFromControls();
        AssociateAndCreateShortcuts(Choices);
        return true;
    case ResConst::LeaveWizard:
        ReadChoicesFromControls();
        if (!IsPortable(Choices.DestDir)) WriteUpdateLog(Choices, Files.PublicFiles);
        LaunchMainProgram(Choices);
        MayClose = true;
        ModalResult = ModalResultOk;
        return false;
    default:
        // No page has this index (the move Back from the first page); nothing changes.
        return false;
    }
}

void TMainDlgForm::GoToPage(std::uint8_t fromPage, std::uint8_t toPage) {
    if (toPage == 6 && IsPortable(Choices.DestDir)) toPage = 7;
    // The page left has been shown, so it is built; a caller that moves on from a page it never
    // showed meets it whole as well.
    BuildPage(fromPage);
    BuildPage(toPage);
    HWND focus = nullptr;
    if (!EnterPage(fromPage, toPage, focus)) return;

    const auto& c = Controls;
    ShowWindow(c.BackBtn, toPage != 0 ? SW_SHOW : SW_HIDE);
    EnableWindow(c.BackBtn, toPage < 5);
    ui::SetText(c.BackBtn, T::BackCaption);
    if (toPage != 3) EnableWindow(c.NextBtn, toPage != 5); // page 3: the disk space decides
    ui::SetText(c.NextBtn, toPage == 7 ? T::FinishCaption : T::NextCaption);
    EnableWindow(c.CancelBtn, toPage != 7);
    ui::SetText(c.CancelBtn, T::CancelCaption);
    if (ui::SetText(c.TopLbl, ResConst::PageTitles[toPage])) ui::SizeToText(c.TopLbl);
    if (HWND page = FindPageByTag(toPage)) {
        for (std::size_t i = 0; i < c.PgCtrl.size(); ++i) {
            if (c.PgCtrl[i].Wnd != page) continue;
            if (i != ActivePage) ShowWindow(c.PgCtrl[ActivePage].Wnd, SW_HIDE);
            ActivePage = i;
            ShowWindow(page, SW_SHOW);
            break;
        }
    }
    if (focus) {
        FocusOnForm = false;
        SendMessageW(Wnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(focus), TRUE);
    } else if (toPage == 0 || toPage == 5 || toPage == 7) {
        // These pages have no control to type into. The keyboard rests on the form itself, so
        // Enter means the default button and Esc Cancel, each only while it is enabled; left
        // on a button (Cancel, say), Enter would press that one instead.
        FocusOnForm = true;
        SetFocus(Wnd);
    }
    if (focus == c.LicenseMemo) {
        // The dialog manager selects a focused edit's whole text; the licence is read from the
        // top instead.
        SendMessageW(c.LicenseMemo, EM_SETSEL, 0, 0);
        SendMessageW(c.LicenseMemo, EM_SCROLLCARET, 0, 0);
    }

    if (toPage == 5) InstallingPage.StartCopying();
}

void TMainDlgForm::ChangeDpi(int dpi, const RECT& suggested) {
    // The pages not built yet are built at the new scale when their turn comes.
    const HFONT formerFont = ui::DefaultFont();
    ui::SetLayoutDpi(dpi);
    RelayoutWizard(Wnd, Controls, formerFont);
    SetWindowPos(Wnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool TMainDlgForm::HandleCommand(int id, int code) {
    const auto& c = Controls;
    if (code != BN_CLICKED) return false;
    if (id == Id::BackBtn || id == Id::NextBtn) {
        // Enter reaches Next through the dialog manager even while it is disabled or hidden.
        HWND button = id == Id::BackBtn ? c.BackBtn : c.NextBtn;
        if (IsWindowEnabled(button) && IsWindowVisible(button)) BNClick(button);
        return true;
    }
    if (id == Id::CancelBtn) { // the button or Esc
        if (IsWindowEnabled(c.CancelBtn)) CancelBtnClick();
        return true;
    }
    return false;
}

LRESULT TMainDlgForm::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_COMMAND: {
        bool handled = false;
        ui::RunHandler([&] { handled = HandleCommand(LOWORD(wp), HIWORD(wp)); });
        if (handled) return 0;
        break;
    }
    case ui::DpiChanged: // moved to a monitor of another scale
        ui::RunHandler([&] { ChangeDpi(LOWORD(wp), *reinterpret_cast<const RECT*>(lp)); });
        return 0;
    case WM_CLOSE: // the close box, Alt+F4: the close query decides in the modal loop
        ModalResult = ModalResultCancel;
        return 0;
    case WM_TIMER:
        if (wp == StatusTimerId) {
            ui::RunHandler([&] { InstallingPage.StatusTimer(); });
        } else if (wp == PageBuildTimerId) {
            ui::RunHandler([&] { BuildPageWhileWaiting(); });
            if (AllPagesBuilt()) KillTimer(Wnd, PageBuildTimerId);
        } else {
            // Until page 2 is built there is no drive box to follow the drives; its build
            // catches up with what changed meanwhile.
            if (PageBuilt[2]) ui::RunHandler([&] { DestDirPage.PollDrives(); });
        }
        return 0;
    // The dialog manager hands a focus that lands on the form to one of its controls, and
    // remembers only a child's focus across activations; a page without a control to type into
    // keeps the keyboard on the form itself.
    case WM_SETFOCUS:
        if (FocusOnForm) return 0;
        break;
    case WM_KILLFOCUS:
        if (wp && IsChild(Wnd, reinterpret_cast<HWND>(wp))) FocusOnForm = false;
        break;
    case WM_ACTIVATE:
        if (LOWORD(wp) != WA_INACTIVE && FocusOnForm) {
            SetFocus(Wnd);
            return 0;
        }
        break;
    case WM_ACTIVATEAPP:
        ui::RunHandler([&] { SelCompPage.WMActivateApp(wp); });
        break;
    case WM_DRAWITEM:
        if (ui::ReflectDrawItem(lp)) return TRUE;
        break;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (const HDC dc = BeginPaint(Wnd, &ps)) {
            PaintWizardFrame(dc, Controls);
            EndPaint(Wnd, &ps);
        }
        return 0;
    }
    case WM_PRINTCLIENT:
        PaintWizardFrame(reinterpret_cast<HDC>(wp), Controls);
        return 0;
    case WM_CTLCOLORSTATIC: {
        const HWND control = reinterpret_cast<HWND>(lp);
        if (control == Controls.TopLbl) {
            const HDC dc = reinterpret_cast<HDC>(wp);
            SetTextColor(dc, RGB(0, 0, 128));
            SetBkColor(dc, RGB(255, 255, 255));
            return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
        }
        break;
    }
    }
    return DefDlgProcW(Wnd, msg, wp, lp);
}

LRESULT CALLBACK TMainDlgForm::WndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* created =
            static_cast<TMainDlgForm*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
        created->Wnd = wnd;
    }
    auto* form = reinterpret_cast<TMainDlgForm*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
    if (msg == WM_NCDESTROY && form) {
        SetWindowLongPtrW(wnd, GWLP_USERDATA, 0);
        form->Wnd = nullptr;
    }
    if (!form) return DefDlgProcW(wnd, msg, wp, lp);
    return form->HandleMessage(msg, wp, lp);
}
