// The help screen: a fixed table of hot keys in two columns.
#include <array>

#include "deskora/toolkit/draw.h"
#include "deskora/screens/frames.h"
#include "deskora/screens/setup_screen.h"

namespace {
// One line of the screen. Both pointers refer to string literals, so nothing here owns or frees
// them.
struct HelpEntry {
  const char* key;
  const char* text;
};
// Sets both the table size and the column break, so raising it by one makes room for two more
// entries and adds a row at y 585.
constexpr int kRows = 21;
constexpr int kColour = 131;
constexpr int kFont = 1;

// Display text only: no key is bound here, so a changed hot key needs its line edited by hand.
// Order is screen order, down the left column and then the right. Too many entries fail to
// compile, but too few leave null pointers that the drawing loop would still pass on.
constexpr std::array<HelpEntry, 2 * kRows> kEntries = {{
    {"F1", "Help screen / Boot on new CALVOR show"},
    {"F2", "Insert next as"},
    {"F3", "Change label"},
    {"F4", "Automation screen"},
    {"F5", "Decrement gain -1.5db (linked)"},
    {"F6", "Increment gain +1.5db (linked)"},
    {"F7", "48 V enable/disable"},
    {"F8", "Mute enable/disable"},
    {"F9", "Talkback if no desk"},
    {"F10", "Patch Direct I/O screen"},
    {"F11", "Patch Input screen"},
    {"F12", "Patch Output screen"},
    {"Alt F3", "Change all labels"},
    {"Alt F5", "Decrement gain -1.5db (unlinked)"},
    {"Alt F6", "Increment gain +1.5db (unlinked)"},
    {"Pg Up", "Previous page"},
    {"Pg Dn", "Next page"},
    {"O", "Oscillator on/off (Mix screen)"},
    {"C", "Cue enable/disable (Mix screen)"},
    {"I", "Insert on/off (Mix screen)"},
    {"Ctrl C", "Copy"},
    {"Ctrl V", "Paste"},
    {"Alt A", "Numeric or geographic display"},
    {"Alt B", "Compressor bargraph (Mix screen)"},
    {"Alt C", "Hard Configuration screen"},
    {"Alt D", "Crossfade enable/disable "},
    {"Alt E", "Edit screen"},
    {"Alt F", "File menu"},
    {"Alt G", "Grid menu"},
    {"Alt I", "Insert choice (Mix screen)"},
    {"Alt J", "Record MTC on/off"},
    {"Alt L", "Load page from disk"},
    {"Alt M", "Mix/Kavi screen"},
    {"Alt N", "New page"},
    {"Alt O", "Online / Offline"},
    {"Alt P", "Page menu"},
    {"Alt Q", "Quit Deskora"},
    {"Alt U", "Util menu"},
    {"Alt W", "Write page to disk"},
    {"Alt X", "Midi In enable/disable "},
    {"Alt Y", "Midi Out enable/disable "},
    {"Alt Z", "Midi Time Code enable/disable "},
}};
}  // namespace

void HelpScreen_Enter() {
  Screen_DrawFrame("General Help");
  for (int i = 0; i < 2 * kRows; ++i) {
    // Entries 0 to 20 go left and 21 to 41 right: entry 21, "Ctrl V", gives column 1 and row 0, so
    // it lands at x 420, y 60.
    const int column = i / kRows;
    const int y = 60 + 25 * (i % kRows);
    const int x = column == 0 ? 80 : 420;
    const HelpEntry& e = kEntries[static_cast<std::size_t>(i)];
    // The key is right-aligned so that keys of any length end at x, next to the colon.
    Draw_Text(x, y, kAlignRight, kFont, kColour, kTransparent, e.key);
    Draw_Text(x + 5, y, kAlignLeft, kFont, kColour, kTransparent, ":");
    Draw_Text(x + 20, y, kAlignLeft, kFont, kColour, kTransparent, e.text);
  }
}
