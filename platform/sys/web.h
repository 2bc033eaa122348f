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

// Opens an address that comes from the program's own settings, never from the network:
// "http://" or "https://", then a host name or a literal IPv4 address, an optional port and
// path. Anything else is refused with an error.
PLAT_API Status OpenConfiguredWebPage(std::string_view url);

// The check OpenConfiguredWebPage makes.
PLAT_API bool IsConfiguredWebAddress(std::string_view url);

}  // namespace plat::sys
