// The rivulet plug-in library: the effect's context, defaults and block computation on the
// framework's protocol, with the tempo machinery kept per object.

#include <bit>
#include <new>

#include "platform/sys/clock.h"
#include "plugins/framework/fxplug_effect.h"
#include "plugins/rivulet/rivulet_dsp.h"
#include "plugins/rivulet/rivulet_tempo.h"

namespace {

using namespace rivulet;

void Compute(FxObject& o, const std::uint8_t* context, std::uint8_t* block) {
  // The block on entry is the previous one: silenced taps keep their delay codes.
  Block out = fxplug::Load<Block>(block);
  ComputeBlock(fxplug::Load<Context>(context), o.sample_rate, out);
  fxplug::Store(out, block);
}

// No exception may leave an export: without its tracker an object only refuses host tempos.
void Created(FxObject& o) { o.own = new (std::nothrow) TempoTracker(plat::sys::PerformanceFrequency()); }

void Destroyed(FxObject& o) {
  delete static_cast<TempoTracker*>(o.own);
  o.own = nullptr;
}

// Every new context hands its tempo to the time-entry dialogs.
void PassTempo(FxObject& o) {
  ZR2CTL_SetTempo(std::bit_cast<std::uint32_t>(ContextTempo(fxplug::Load<Context>(o.context.data()))));
}

int Provide(FxObject& o, int kind, int, float* value) {
  auto* tracker = static_cast<TempoTracker*>(o.own);
  if (kind != FXGUI_PROVIDE_TAP_TEMPO || value == nullptr || tracker == nullptr) return -1;
  return tracker->HostTempo(*value) ? 0 : -1;
}

}  // namespace

const FxPlugDefinition& FXPLUG_Definition() {
  static const Context kDefault = DefaultContext();
  static const FxPlugDefinition d = [] {
    FxPlugDefinition x = fxplug::EffectDefinition<Context, Block>(kInfo, kDefault.data());
    x.hooks.compute_block = Compute;
    x.hooks.created = Created;
    x.hooks.destroyed = Destroyed;
    x.hooks.context_set = PassTempo;
    x.hooks.default_loaded = PassTempo;
    x.hooks.provide = Provide;
    return x;
  }();
  return d;
}
