// The report of an error that escaped an event: "Exception " and the error's class name in the
// system's message box; the silent abort shows nothing.
#include "ui/ErrorReport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <ios>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/AttachFiles.h"

namespace probe {
struct EInNamespace : std::exception {};
struct TOuter {
    struct EInner : std::exception {};
};
} // namespace probe

namespace {

TEST(ErrorReport, ClassNamesReadAsInTheSource) {
    EXPECT_EQ("EAbort", ui::ErrorClassName(EAbort()));
    EXPECT_EQ("EPayloadDamaged", ui::ErrorClassName(EPayloadDamaged("x")));
    EXPECT_EQ("runtime_error", ui::ErrorClassName(std::runtime_error("x")));
    EXPECT_EQ("bad_alloc", ui::ErrorClassName(std::bad_alloc()));
    // Nested names, and a library class whose mangled name carries an abi tag.
    EXPECT_EQ("probe::EInNamespace", ui::ErrorClassName(probe::EInNamespace()));
    EXPECT_EQ("probe::TOuter::EInner", ui::ErrorClassName(probe::TOuter::EInner()));
    EXPECT_EQ("ios_base::failure", ui::ErrorClassName(std::ios_base::failure("x")));
}

// The library's inline code throws through the setup's own throw functions (runtime/LibraryErrors.cpp,
// linked into this test as into the setup): our classes with the library's texts, and the
// library's classes where they carry no text.
TEST(ErrorReport, TheLibrarysErrorsKeepTheirTexts) {
    // Past max_size, and past what size_t can count in ints at all.
    static volatile std::size_t huge = std::size_t(-1) / sizeof(int), beyond = huge + 1;
    static const char* volatile null = nullptr;
    const struct {
        const char* Name;
        void (*Fault)();
        const char* ClassName;
        const char* Text; // null: the library's class, whose text is not ours to keep
    } cases[] = {
        {"substr past the end", [] { (void)std::string("abc").substr(5); }, "EOutOfRange",
         "basic_string::substr: __pos (which is 5) > this->size() (which is 3)"},
        {"vector::at", [] { (void)std::vector<int>(1).at(3); }, "EOutOfRange",
         "vector::_M_range_check: __n (which is 3) >= this->size() (which is 1)"},
        {"every conversion of the format",
         [] { std::__throw_out_of_range_fmt("%s: %zu%% of %zu", "f", std::size_t(3), std::size_t(40)); },
         "EOutOfRange", "f: 3% of 40"},
        {"string past max_size", [] { std::string().reserve(std::string().max_size() + 1); },
         "ELengthError", "basic_string::_M_create"},
        {"string from null", [] { (void)std::string(null); }, "ELogicError",
         "basic_string: construction from null is not valid"},
        {"allocation past max_size", [] { (void)std::allocator<int>().allocate(huge); },
         "bad_alloc", nullptr},
        {"allocation past size_t", [] { (void)std::allocator<int>().allocate(beyond); },
         "bad_array_new_length", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            c.Fault();
            ADD_FAILURE() << "nothing thrown";
        } catch (const std::exception& e) {
            EXPECT_EQ(c.ClassName, ui::ErrorClassName(e));
            if (c.Text) {
                EXPECT_STREQ(c.Text, e.what());
            }
        }
    }
}

struct TShownBox {
    std::string Title, Text;
    HWND Owner = nullptr;
    bool Seen = false;
};

BOOL CALLBACK FindBox(HWND wnd, LPARAM param) {
    char cls[16] = {};
    GetClassNameA(wnd, cls, sizeof cls);
    if (lstrcmpA(cls, "#32770") != 0 || !IsWindowVisible(wnd)) return TRUE;
    *reinterpret_cast<HWND*>(param) = wnd;
    return FALSE;
}

// Runs the handler on this thread while a second thread reads and closes any message box it
// shows; waits at most `waitMs` for one.
TShownBox RunAndWatch(void (*handler)(), DWORD waitMs) {
    TShownBox shown;
    const DWORD ui = GetCurrentThreadId();
    std::thread watcher([&] {
        HWND box = nullptr;
        for (DWORD t = 0; t < waitMs && !box; t += 10) {
            EnumThreadWindows(ui, FindBox, reinterpret_cast<LPARAM>(&box));
            if (!box) Sleep(10);
        }
        if (!box) return;
        char buf[256] = {};
        GetWindowTextA(box, buf, sizeof buf);
        shown.Title = buf;
        GetWindowTextA(GetDlgItem(box, 0xFFFF), buf, sizeof buf);
        shown.Text = buf;
        shown.Owner = GetWindow(box, GW_OWNER);
        shown.Seen = true;
        PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    });
    ui::RunHandler(handler);
    watcher.join();
    return shown;
}

TEST(ErrorReport, AnEscapingErrorIsReportedAndTheHandlerReturns) {
    const TShownBox box = RunAndWatch([] { throw EPayloadDamaged("damaged"); }, 10000);
    ASSERT_TRUE(box.Seen);
    EXPECT_EQ("Exception EPayloadDamaged", box.Text);
    EXPECT_EQ("Error", box.Title) << "the system's default caption";
    EXPECT_EQ(nullptr, box.Owner);
}

TEST(ErrorReport, TheSilentAbortShowsNothing) {
    // The handler has ended when RunHandler returns; a box would have been shown by then.
    const TShownBox box = RunAndWatch([] { throw EAbort(); }, 300);
    EXPECT_FALSE(box.Seen);
}

} // namespace
