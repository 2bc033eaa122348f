#include "deskora/model/show_file.h"

std::string Show_FileExtension() { return std::to_string(kShowMajorVersion) + "J"; }

std::string Show_VersionText() { return "DESKORA " + std::to_string(kShowMajorVersion) + ".0.28"; }
