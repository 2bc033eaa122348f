// Painting one of rivulet's graphs into an image, for its window and its benchmark.
#pragma once

#include <array>

#include "platform/gfx/geometry.h"
#include "platform/gfx/image.h"
#include "plugins/rivulet/rivulet_dsp.h"
#include "plugins/rivulet/rivulet_tempo.h"

namespace rivulet {

enum class GraphKind { Gain, Pan };

// Paints the graph of the context (its computing copy) into `into` and stores the taps'
// handle points, (0, 0) for a tap not drawn.
void PaintGraph(plat::gfx::Image& into, const Context& copy, GraphKind kind, int selected, const TempoTracker& tempo,
                std::array<plat::gfx::Point, kTaps>& handles);

}  // namespace rivulet
