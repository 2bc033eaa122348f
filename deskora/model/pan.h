#pragma once
// Pan law and pan pairs: see pan_law.h.
#include "deskora/model/pan_law.h"
