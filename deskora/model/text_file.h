#pragma once
// Small text files of the data folder (MIDI.CFG, START.CFG): written as the console PC
// writes text, with CR LF line ends, read with LF or CR LF.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The whole file, up to `limit` bytes; nothing when it cannot be opened.
std::optional<std::string> TextFile_Read(const std::string& path, std::size_t limit);
// Writes the file through a temporary renamed into place; false on any failure.
bool TextFile_Write(const std::string& path, const std::string& text);
// The lines of a text, without their LF or CR LF ends.
std::vector<std::string> TextFile_Lines(const std::string& text);
// The value of a hexadecimal digit, -1 for any other character.
int TextFile_HexDigit(char c);
