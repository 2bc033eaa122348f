#pragma once
// The immediate-mode widgets of the self-drawn screens: push buttons, check boxes, list
// boxes, rotary knobs and step areas. A screen runs each widget every pass with its place
// and value; the widget draws what needs drawing, reads the pass's one input event and
// answers what happened. Widgets keep only their press and redraw state and the list
// boxes' contents; the values belong to the caller. GUI thread only.

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int kButtonCount = 500;
inline constexpr int kCheckBoxSlots = 30;
inline constexpr int kListBoxes = 6;
inline constexpr int kListItems = 500;
inline constexpr int kListTextSize = 42;   // with the terminator
inline constexpr int kListShortSize = 8;   // with the terminator
inline constexpr int kKnobSteps = 241;
inline constexpr int kKnobMaxStep = 192;   // a knob value above it is disabled

// Button styles: faces 0..3; 2 runs as 0; 255 inactive (drawn, never clicked).
inline constexpr int kButtonInactive = 255;
// The one-character text drawn as the "no" symbol.
inline constexpr char kButtonSymbolChar = static_cast<char>(249);

// ---- Buttons ----

// Answers 1 when clicked: pressed inside and released, or the event is a non-zero code.
int Button_Run(int id, int x, int y, int w, int h, int style, std::string_view text, int code1, int code2,
               int code3);
// icon: -1 none, 0 confirm, 1 cancel.
void Button_Draw(int x, int y, int w, int h, int style, bool pressed, std::string_view text, int icon);
void Button_Invalidate(int id);
void Button_InvalidateAll();
// 0 idle, 1 held down inside, 2 to be redrawn; 0 for an id out of range.
int Button_GetState(int id);

// ---- Check boxes ----

// state 1 ticked, 0 clear, 255 disabled.
void CheckBox_Draw(int x, int y, int state, std::string_view text, int font);
int CheckBox_Run(int slot, int x, int y, int state, std::string_view text, int font, int code1, int code2,
                 int code3);
// Runs the box on *value and inverts it when clicked; answers the byte.
int CheckBox_RunBound(int slot, int x, int y, std::uint8_t* value, std::string_view text, int font, int code1,
                      int code2, int code3);
void CheckBox_InvalidateAll();

// ---- List boxes 0..4 ----

inline constexpr int kListItemText = 7;
inline constexpr int kListShortText = 9;
enum ListProperty { kListSelection = 0, kListSelectionRow, kListFirstVisible, kListCount, kListVisibleRows, kListRedraw };

void List_Setup(int n, int x, int y, int selection, int count, int rows, int row_height, int width, int font,
                int marks_mode, int column_width);
// kind 7: the item text (41 characters kept), 9: the short text (7 kept).
void List_SetItemText(int kind, int n, int item, std::string_view text);
std::string List_GetItemText(int kind, int n, int item);
std::string List_GetSelectedText(int n);
int List_GetProperty(int property, int n);
void List_SetProperty(int property, int n, int value);
int List_GetMark(int n, int item);
void List_SetMark(int n, int item, int value);
void List_Redraw(int n);
void List_DrawFrame(int n);
void List_DrawRow(int n, int item, bool focused);
// One pass of the list with the pass's event code; answers whether it is focused.
bool List_Run(int n, bool focused, int code);
// The names of the folder built from (root, folder, subfolder) with the extension, then
// those with "V71" and "73n", cut at their first '.', sorted; at most 500.
void List_FillWithFiles(int n, int root, const std::string& folder, const std::string& subfolder,
                        const std::string& extension, const std::string& selected);

// ---- Knobs and stepping ----

int Knob_OffsetX(int v);
int Knob_OffsetY(int v);
// -96.0 at 0, (i - 180) / 2 for 1..240; 0.0 outside.
float Knob_TableValue(int i);
// Draws when *dirty is set and answers the step the operator took (0 none).
int Knob_Draw(int x, int y, int v, std::string_view value_text, int code, int colour_kind, bool enabled,
              std::string_view name, bool* dirty, int step);
// A left press gives -step, a right press +step; held, the step repeats after 500 ms, then
// every 100 ms (countdown 9).
int Widget_StepArea(int x, int y, int w, int h, int step);
void StepBox_Draw(int x, int y, int w, int h, std::string_view text, int font, int colour);
int StepBox_Run(int id, int x, int y, int w, int h, std::string_view text, int font, int colour);

// Back to the start-up state (tests).
void Widgets_ResetState();
