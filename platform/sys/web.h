#pragma once

#include <string_view>

#include "platform/api.h"
#include "platform/sys/result.h"

namespace plat::sys {

// Opens a web page in the user's browser (the setting "Web browser" of kPlatformKey, by
// default "xdg-open", given the address as its one argument). Only an "http://" address
// whose host is a literal IPv4 address (a port and a path may follow) is opened; anything
// else is refused with an error.
PLAT_API Status OpenWebPage(std::string_view url);

// The check OpenWebPage makes.
PLAT_API bool IsOpenableWebAddress(std::string_view url);

}  // namespace plat::sys
