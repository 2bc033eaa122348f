/*
 * Draws short texts into a raster from a table of character patterns. TinyText walks the string,
 * asks FindTinyGlyph for each pattern, sets the marked pixels and steps on by a fixed advance.
 * TinyWidth works out the columns a text will take from that same advance, and TinyTextCentred
 * uses it to find the left edge before handing over to TinyText. There is no state besides the
 * constant table, so calls can come in any order.
 */
#pragma once

// A 5 x 7 pixel capital font for the labels painted into skins (the generator has no font
// engine): letters, digits and a few signs; lower case is drawn as upper case.

#include <cctype>
#include <cstring>
#include <string_view>

#include "art/raster.h"

namespace art {

// One character as seven rows from top to bottom, where '#' is a set pixel. Every row must be five
// characters long, because TinyText reads columns 0 to 4 without checking the length.
struct TinyGlyph {
  char c;
  const char* rows[7];
};

// The order of entries is free, as the lookup compares each in turn. Letters must be entered as
// capitals: the lookup raises its argument first, so a lower case entry would never match. The
// space has no entry and is drawn as a gap.
inline constexpr TinyGlyph kTinyGlyphs[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ####", "#    ", "#    ", "#  ##", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"}},
    {'J', {"    #", "    #", "    #", "    #", "#   #", "#   #", " ### "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#### ", "    #", "    #", " ### ", "    #", "    #", "#### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {" ### ", "#    ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "    #", " ### "}},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
    {'+', {"     ", "  #  ", "  #  ", "#####", "  #  ", "  #  ", "     "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    {':', {"     ", " ##  ", " ##  ", "     ", " ##  ", " ##  ", "     "}},
    {'/', {"    #", "    #", "   # ", "  #  ", " #   ", "#    ", "#    "}},
    {'%', {"##  #", "##  #", "   # ", "  #  ", " #   ", "#  ##", "#  ##"}},
};

inline const TinyGlyph* FindTinyGlyph(char c) {
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF, which a plain char above 127 can become.
  const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const TinyGlyph& g : kTinyGlyphs)
    if (g.c == u) return &g;
  // Null tells the caller to leave a blank; a found glyph points into the constant table and stays
  // valid for the whole run.
  return nullptr;
}

// Five columns of glyph and one empty column make the advance of 6.
inline constexpr int kTinyAdvance = 6, kTinyHeight = 7;

inline int TinyWidth(std::string_view text) {
  // The last character has no gap after it, hence the -1: "OUT" takes 3 * 6 - 1 = 17 columns.
  // Empty text is handled apart, as it would give -1.
  return text.empty() ? 0 : static_cast<int>(text.size()) * kTinyAdvance - 1;
}

// Draws text with its top-left at (x, y); unknown characters leave a blank.
inline void TinyText(Raster& r, int x, int y, std::string_view text, std::uint32_t colour) {
  for (char c : text) {
    if (const TinyGlyph* g = FindTinyGlyph(c)) {
      // Sets only the marked pixels, so whatever was painted before shows through between the
      // strokes.
      for (int row = 0; row < kTinyHeight; ++row)
        for (int col = 0; col < 5; ++col)
          if (g->rows[row][col] == '#') r.Set(x + col, y + row, colour);
    }
    // Outside the test on purpose: a character without a glyph still takes its place, and the rest
    // of the text keeps its spacing.
    x += kTinyAdvance;
  }
}

// Centred on cx.
inline void TinyTextCentred(Raster& r, int cx, int y, std::string_view text, std::uint32_t colour) {
  // A width that is not zero is odd, so the middle column falls exactly on cx: "DECODER" is 41
  // wide and runs from cx - 20 to cx + 20.
  TinyText(r, cx - TinyWidth(text) / 2, y, text, colour);
}

}  // namespace art
