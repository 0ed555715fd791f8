/*
 * Answers WM_GETOBJECT for a check list box with an IAccessible object wrapped around the system's
 * standard list-box object. Row child ids 1 to count are answered here from list-box messages and
 * the window's CheckListGetState and CheckListFlipRow messages; every other id and method is
 * passed to the standard object. The accessibility and OLE string functions are looked up once, on
 * the first request. CheckListAccessibleObject builds the standard object, wraps it, hands the
 * wrapper to LresultFromObject and then drops its own reference, so the client's reference alone
 * keeps it alive.
 */
#include "ui/CheckListAccessible.h"

#include <oleacc.h>

#include <cwchar>

#include "ui/CheckListBox.h"
#include "util/ScopedWin.h"
#include "util/SystemLibrary.h"

namespace ui {

namespace {

using CreateStdAccessibleObjectProc = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
using LresultFromObjectProc = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
using SysAllocStringLenProc = BSTR(WINAPI*)(const OLECHAR*, UINT);

// The accessibility library and OLE's string functions are not needed until a client asks:
// loaded then, from the system folder only.
struct TOleAccApi {
    // Each pointer stays null when its library or export is absent; every caller checks before
    // calling.
    CreateStdAccessibleObjectProc CreateStd = nullptr;
    LresultFromObjectProc Lresult = nullptr;
    SysAllocStringLenProc AllocString = nullptr;
};
const TOleAccApi& OleAccApi() {
    // A function-local static is initialised once, on first use, so the libraries are loaded at
    // most once per process.
    static const TOleAccApi api = [] {
        TOleAccApi a;
        const HMODULE oleacc = LoadSystemLibrary("oleacc.dll");
        a.CreateStd = LookUpProc<CreateStdAccessibleObjectProc>(oleacc, "CreateStdAccessibleObject");
        a.Lresult = LookUpProc<LresultFromObjectProc>(oleacc, "LresultFromObject");
        a.AllocString =
            LookUpProc<SysAllocStringLenProc>(LoadSystemLibrary("oleaut32.dll"), "SysAllocStringLen");
        return a;
    }();
    return api;
}

// A BSTR of length characters (their contents left to the caller when text is null).
BSTR AllocString(const wchar_t* text, UINT length) {
    // A null result, including the case of a missing SysAllocStringLen, is reported by callers as
    // E_OUTOFMEMORY.
    return OleAccApi().AllocString ? OleAccApi().AllocString(text, length) : nullptr;
}

// Any VT_I4 id other than CHILDID_SELF is treated as a row here; whether such a row exists is
// Row's check, so an id past the count still reaches our methods and gets E_INVALIDARG.
bool IsRow(const VARIANT& id) {
    return id.vt == VT_I4 && id.lVal != CHILDID_SELF;
}

// The list itself as the standard object answers it; its rows as list items of our own (not
// every system's standard object lists a list box's rows), each with its text, its place, its
// selection and its check box's state, and a default action that flips it.
class TCheckListAccessible final : public IAccessible {
  public:
    // Takes over the caller's reference to standard, which the destructor releases; the object
    // starts with one reference of its own.
    TCheckListAccessible(HWND list, IAccessible* standard) : List(list), Std(standard) {}

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        // The row enumeration and the rest are the standard object's.
        return Std->QueryInterface(iid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&Refs)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&Refs);
        // The last Release deletes the object, and its destructor releases the standard object.
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        return Std->GetTypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID lcid, ITypeInfo** info) override {
        return Std->GetTypeInfo(i, lcid, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                                            DISPID* ids) override {
        return Std->GetIDsOfNames(iid, names, count, lcid, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                                     UINT* argError) override {
        return Std->Invoke(id, iid, lcid, flags, params, result, info, argError);
    }

    // IAccessible: the rows.
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* n) override {
        if (!n) return E_POINTER;
        *n = static_cast<LONG>(SendMessageW(List, LB_GETCOUNT, 0, 0));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT id, IDispatch** p) override {
        if (!IsRow(id)) return Std->get_accChild(id, p);
        if (!p) return E_POINTER;
        *p = nullptr;
        // A null dispatch with S_FALSE tells the client to address the row through this object by
        // its child id.
        return Row(id) < 0 ? E_INVALIDARG : S_FALSE; // a row is a simple element
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT id, BSTR* s) override {
        if (!IsRow(id)) return Std->get_accName(id, s);
        if (!s) return E_POINTER;
        const int row = Row(id);
        if (row < 0) return E_INVALIDARG;
        // LB_GETTEXTLEN gives LB_ERR, which is negative, on failure; the clamp turns that into an
        // empty name rather than an error.
        const LRESULT length = SendMessageW(List, LB_GETTEXTLEN, row, 0);
        *s = AllocString(nullptr, static_cast<UINT>(length > 0 ? length : 0));
        if (!*s) return E_OUTOFMEMORY;
        // Example: for a row "Tools" the length is 5, so the BSTR holds 5 characters plus the
        // terminator that SysAllocStringLen always adds, which is exactly what LB_GETTEXT writes.
        if (length > 0) SendMessageW(List, LB_GETTEXT, row, reinterpret_cast<LPARAM>(*s));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT id, VARIANT* role) override {
        if (!IsRow(id)) return Std->get_accRole(id, role);
        if (!role) return E_POINTER;
        if (Row(id) < 0) return E_INVALIDARG;
        role->vt = VT_I4;
        role->lVal = ROLE_SYSTEM_LISTITEM;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT id, VARIANT* state) override {
        if (!IsRow(id)) return Std->get_accState(id, state);
        if (!state) return E_POINTER;
        const int row = Row(id);
        if (row < 0) return E_INVALIDARG;
        LONG s = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
        // Only the list's single current selection counts as selected, and it counts as focused
        // only while the list itself has keyboard focus.
        if (SendMessageW(List, LB_GETCURSEL, 0, 0) == row) {
            s |= STATE_SYSTEM_SELECTED;
            if (GetFocus() == List) s |= STATE_SYSTEM_FOCUSED;
        }
        // The state is asked of the window by a synchronous message, so this object needs no
        // pointer to the TCheckListBox.
        const LRESULT check = SendMessageW(List, CheckListGetState, row, 0);
        if (check == CheckChecked) s |= STATE_SYSTEM_CHECKED;
        if (check == CheckGrayed) s |= STATE_SYSTEM_MIXED;
        state->vt = VT_I4;
        state->lVal = s;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT id, BSTR* action) override {
        if (!IsRow(id)) return Std->get_accDefaultAction(id, action);
        if (!action) return E_POINTER;
        const int row = Row(id);
        if (row < 0) return E_INVALIDARG;
        const LRESULT check = SendMessageW(List, CheckListGetState, row, 0);
        // A grayed row counts as ticked, so its action is "Uncheck", matching what the flip does
        // to it.
        const wchar_t* text = check == CheckUnchecked ? L"Check" : L"Uncheck";
        *action = AllocString(text, static_cast<UINT>(std::wcslen(text)));
        return *action ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT id) override {
        if (!IsRow(id)) return Std->accDoDefaultAction(id);
        const int row = Row(id);
        if (row < 0) return E_INVALIDARG;
        // As the user's click in the row's box would, on the window's own thread.
        return PostMessageW(List, CheckListFlipRow, static_cast<WPARAM>(row), 0) ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* x, LONG* y, LONG* w, LONG* h, VARIANT id) override {
        if (!IsRow(id)) return Std->accLocation(x, y, w, h, id);
        if (!x || !y || !w || !h) return E_POINTER;
        RECT r{};
        const int row = Row(id);
        if (row < 0 ||
            SendMessageW(List, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r)) == LB_ERR)
            return E_INVALIDARG;
        // LB_GETITEMRECT gives client coordinates; the RECT is mapped as two POINTs to screen
        // coordinates, which accessibility clients expect.
        MapWindowPoints(List, nullptr, reinterpret_cast<POINT*>(&r), 2);
        *x = r.left;
        *y = r.top;
        *w = r.right - r.left;
        *h = r.bottom - r.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* id) override {
        if (!id) return E_POINTER;
        POINT at{x, y};
        // Points on the border or scroll bar fall outside the client rectangle and are answered by
        // the standard object.
        ScreenToClient(List, &at);
        RECT client{};
        GetClientRect(List, &client);
        if (!PtInRect(&client, at)) return Std->accHitTest(x, y, id);
        const LRESULT hit = SendMessageW(List, LB_ITEMFROMPOINT, 0, MAKELPARAM(at.x, at.y));
        id->vt = VT_I4;
        // LB_ITEMFROMPOINT puts the nearest row in the low word and sets the high word when the
        // point is past the rows. Example: row 2 becomes child id 3; a point below the last row
        // becomes the list itself.
        id->lVal = HIWORD(hit) ? CHILDID_SELF : static_cast<LONG>(LOWORD(hit)) + 1;
        return S_OK;
    }

    // IAccessible: the rest as the standard object answers it.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** p) override { return Std->get_accParent(p); }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT id, BSTR* s) override {
        return Std->get_accValue(id, s);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT id, BSTR* s) override {
        return Std->get_accDescription(id, s);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT id, BSTR* s) override {
        return Std->get_accHelp(id, s);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT id, LONG* topic) override {
        return Std->get_accHelpTopic(file, id, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT id, BSTR* s) override {
        return Std->get_accKeyboardShortcut(id, s);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* id) override { return Std->get_accFocus(id); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* id) override {
        return Std->get_accSelection(id);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT id) override {
        return Std->accSelect(flags, id);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG dir, VARIANT start, VARIANT* end) override {
        return Std->accNavigate(dir, start, end);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT id, BSTR s) override {
        return Std->put_accName(id, s);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT id, BSTR s) override {
        return Std->put_accValue(id, s);
    }

  private:
    // Private, so that only Release can delete the object.
    ~TCheckListAccessible() { Std->Release(); }
    // The row a child id names, or -1.
    int Row(const VARIANT& id) const {
        // Example: with 4 rows, ids 1 to 4 give rows 0 to 3, while 0 or 5 give -1.
        const LONG count = static_cast<LONG>(SendMessageW(List, LB_GETCOUNT, 0, 0));
        return id.lVal >= 1 && id.lVal <= count ? static_cast<int>(id.lVal - 1) : -1;
    }

    // This one reference belongs to CheckListAccessibleObject, which releases it once the client
    // holds its own.
    LONG Refs = 1;
    HWND List;
    IAccessible* Std; // owned
};

} // namespace

// A return of 0 means no object, and HandleMessage then leaves WM_GETOBJECT to the list box's own
// procedure.
LRESULT CheckListAccessibleObject(HWND list, WPARAM wp) {
    const TOleAccApi& api = OleAccApi();
    if (!api.CreateStd || !api.Lresult) return 0;
    IAccessible* standard = nullptr;
    if (FAILED(api.CreateStd(list, OBJID_CLIENT, __uuidof(IAccessible),
                             reinterpret_cast<void**>(&standard))) ||
        !standard)
        return 0;
    auto* object = new TCheckListAccessible(list, standard);
    const LRESULT result = api.Lresult(__uuidof(IAccessible), wp, object);
    // LresultFromObject takes its own reference, so this release leaves the object alive; if that
    // call failed, it deletes the wrapper and with it the standard object.
    object->Release();
    return result;
}

} // namespace ui
