// The lattice plug-in library: the effect's context, defaults, check hook and block
// computation on the framework's protocol.

#include "plugins/lattice/lattice_dsp.h"
#include "plugins/framework/fxplug_effect.h"

namespace {

using namespace lattice;

void Compute(FxObject& o, const std::uint8_t* context, std::uint8_t* block) {
  Block out{};
  ComputeBlock(fxplug::Load<Context>(context), o.sample_rate, out);
  fxplug::Store(out, block);
}

// A context set whole: only the fields the check hook names are rewritten.
void Check(FxObject& o) {
  Context c = fxplug::Load<Context>(o.context.data());
  ValidateContext(c);
  fxplug::Store(c, o.context.data());
}

}  // namespace

const FxPlugDefinition& FXPLUG_Definition() {
  static const Context kDefault = DefaultContext();
  static const FxPlugDefinition d = [] {
    FxPlugDefinition x = fxplug::EffectDefinition<Context, Block>(kInfo, kDefault.data());
    x.hooks.compute_block = Compute;
    x.hooks.context_set = Check;
    return x;
  }();
  return d;
}
