#pragma once

// The show file: the console state, the live page and the page names of a show.

#include <string>

// The major version of the show format.
inline constexpr int kShowMajorVersion = 12;

// "12J": the extension of the export file and the tag of the data folder's name.
std::string Show_FileExtension();

// "DESKORA 12.0.28", shown in the screens' caption.
std::string Show_VersionText();
