// The cathedra plug-in library: the effect's context, defaults, check hook and block
// computation on the framework's protocol.

#include "plugins/cathedra/cathedra_dsp.h"
#include "plugins/framework/fxplug_effect.h"

namespace {

using namespace cathedra;

void Compute(FxObject& o, const std::uint8_t* context, std::uint8_t* block) {
  Block out{};
  ComputeBlock(fxplug::Load<Context>(context), o.sample_rate, out);
  fxplug::Store(out, block);
}

}  // namespace

const FxPlugDefinition& FXPLUG_Definition() {
  static const Context kDefault = DefaultContext();
  static const FxPlugDefinition d = [] {
    FxPlugDefinition x = fxplug::EffectDefinition<Context, Block>(kInfo, kDefault.data());
    x.hooks.compute_block = Compute;
    return x;
  }();
  return d;
}
