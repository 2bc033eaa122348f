// The tetrion plug-in library: the effect's context, defaults, check hook and block
// computation on the framework's protocol.

#include "plugins/tetrion/tetrion_dsp.h"
#include "plugins/framework/fxplug_effect.h"

const FxPlugDefinition& FXPLUG_Definition() {
  using namespace tetrion;
  return fxplug::EffectPlugin<Context, Block, DefaultContext, ComputeBlock, ValidateContext>(kInfo);
}
