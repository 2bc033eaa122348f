#pragma once

// The whole control library.

#include "plugins/framework/dial_ctx.h"
#include "plugins/framework/zr2ctl_adjust.h"
#include "plugins/framework/zr2ctl_array.h"
#include "plugins/framework/zr2ctl_button.h"
#include "plugins/framework/zr2ctl_control.h"
#include "plugins/framework/zr2ctl_core.h"
#include "plugins/framework/zr2ctl_draw.h"
#include "plugins/framework/zr2ctl_entry.h"
#include "plugins/framework/zr2ctl_free.h"
#include "plugins/framework/zr2ctl_info.h"
#include "plugins/framework/zr2ctl_knob.h"
#include "plugins/framework/zr2ctl_lists.h"
#include "plugins/framework/zr2ctl_menu.h"
#include "plugins/framework/zr2ctl_slider.h"
#include "plugins/framework/zr2ctl_value.h"
#include "plugins/framework/zr2ctl_window_drag.h"
