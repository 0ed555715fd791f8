// A list box whose rows carry a three-state check box in a column at their left: 0 unchecked,
// 1 checked, 2 grayed. The list draws the check boxes; its owner draws the rest of each row and
// hears of every flip the user makes. States set by the program are not reported.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ui {

inline constexpr std::uint8_t CheckUnchecked = 0;
inline constexpr std::uint8_t CheckChecked = 1;
inline constexpr std::uint8_t CheckGrayed = 2;

// What the owner of a check list box must supply; both are required.
class TCheckListBoxOwner {
  public:
    virtual ~TCheckListBoxOwner() = default;
    // Draws one row into rect (the row without its check column). The list has filled nothing
    // yet; the DC carries the row's font and text colour, and brush is the row's background
    // (the selection colour for the selected row).
    virtual void DrawItem(HDC dc, int row, const RECT& rect, HBRUSH brush, UINT state) = 0;
    // The user has flipped a row's check box (by a click in the check column or Space).
    virtual void ClickCheck() = 0;
};

class TCheckListBox {
  public:
    // Creates the list as a child of parent; the owner must outlive the window.
    TCheckListBox(HWND parent, int x, int y, int w, int h, int id, TCheckListBoxOwner& owner);
    ~TCheckListBox();
    TCheckListBox(const TCheckListBox&) = delete;
    TCheckListBox& operator=(const TCheckListBox&) = delete;

    HWND Handle() const { return Wnd; }
    int AddRow(const std::string& text);
    int RowCount() const;
    std::uint8_t State(int row) const;
    // Sets a row's state without telling the owner.
    void SetState(int row, std::uint8_t state);
    std::int32_t Data(int row) const;
    void SetData(int row, std::int32_t value);
    void Select(int row);
    int Selected() const;
    // Width of the check column at the row's left.
    int CheckColumnWidth() const;
    int RowHeight() const;

  private:
    static LRESULT CALLBACK SubclassProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
    void DrawRow(const DRAWITEMSTRUCT& item);
    void DrawCheck(HDC dc, const RECT& column, std::uint8_t state, bool enabled) const;
    void Flip(int row);
    void SetRowHeight();

    HWND Wnd = nullptr;
    WNDPROC BaseProc = nullptr;
    TCheckListBoxOwner& Owner;
    std::vector<std::uint8_t> States;
};

// Asks a check list box for a row's state (wParam: the row); answers the state, or -1 for no
// such row. Other programs (tests, accessibility tools) can ask it too.
inline constexpr UINT CheckListGetState = WM_APP + 0x3D1;
// Flips a row (wParam) as the user's click in its box would, telling the owner.
inline constexpr UINT CheckListFlipRow = WM_APP + 0x3D2;

// Owner-drawn controls draw themselves: a container that receives WM_DRAWITEM for a child sends
// it back to the child as this message first; a child that drew the item answers TRUE.
inline constexpr UINT ReflectedDrawItem = WM_APP + 0x3D0;
// Sends WM_DRAWITEM's item back to its control; true when the control drew it.
bool ReflectDrawItem(LPARAM drawItem);

} // namespace ui
