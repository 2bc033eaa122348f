#pragma once

// The wake sources that the idle handler reads itself, and its rest (AddWakeSource in
// application.h).

#include "platform/api.h"

namespace plat::ui {

// As AddWakeSource, for a port that the idle handler reads (not an idle update): it is not
// watched while the handler rests.
PLAT_API int AddIdleWakeSource(int fd);
// On: the idle handler reads none of its ports for now (a program's shut-down behind its
// last box), so their wake sources no longer end the waits, which a descriptor left readable
// would end at once for ever. The handler is still called after input, posts and timers,
// and on its timeout.
PLAT_API void SetIdleResting(bool on);

}  // namespace plat::ui
