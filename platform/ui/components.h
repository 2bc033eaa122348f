#pragma once

// Every component that forms are built from, one family a header.

#include "platform/ui/bars.h"
#include "platform/ui/buttons.h"
#include "platform/ui/containers.h"
#include "platform/ui/gauges.h"
#include "platform/ui/lists.h"
#include "platform/ui/pictures.h"
#include "platform/ui/text.h"
#include "platform/ui/timer.h"
