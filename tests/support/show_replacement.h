#pragma once
// For tests that replace the open show directly: the door's leave, after its round (nothing
// is asked when no page is modified; a scripted operator answers otherwise).
#include <string>

#include "deskora/model/show_replace.h"
#include "deskora/screens/export_file.h"

inline ShowReplacement::Go ReplaceGo() {
  ShowReplacement replacement("nothing is loaded");
  return replacement.Replace().value();
}

inline void ImportThroughDoor(const std::string& path, const std::string& extension) {
  ShowReplacement replacement("nothing is imported");
  DeskFile_Import(replacement, path, extension);
}
