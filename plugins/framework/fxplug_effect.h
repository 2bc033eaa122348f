#pragma once

// Glue from an effect's pure part (its template constants, default context, check hook and
// block computation) to the framework's definition, with the effect's views, meters,
// automation and remote rows where it has them (else the framework's defaults answer).

#include <bit>
#include <cstring>

#include "plugins/common/fx_bytes.h"
#include "plugins/framework/fxplug.h"
#include "plugins/framework/zr2ctl.h"

namespace fxplug {

// The definition of an effect whose context and block are fx::Bytes images.
template <class Context, class Block>
FxPlugDefinition EffectDefinition(const fx::PlugInInfo& info, const std::uint8_t* default_context) {
  static_assert(Context::kSize > 0 && Block::kSize > 0);
  FxPlugDefinition x{};
  x.product_name = info.name;
  x.description = info.description;
  x.short_name = info.short_name;
  for (int i = 0; i < 4; ++i) x.type_id[static_cast<std::size_t>(i)] = fx::LoadU32(info.type_id.bytes.data() + 4 * i);
  x.version = info.version;
  x.version_text = info.version_text;
  x.channel_formats = info.channel_formats;
  x.main_width = static_cast<int>(info.main_width);
  x.main_height = static_cast<int>(info.main_height);
  x.registry_root = info.settings_root == fx::SettingsRoot::kQandor ? ZR2CTL_kRootQandor : ZR2CTL_kRootHalvicor;
  x.default_context = default_context;
  x.context_size = static_cast<int>(Context::kSize);
  x.block_size = static_cast<int>(Block::kSize);
  x.rt_bytes = static_cast<int>(info.rt_values);
  x.metered_values = static_cast<int>(info.rt_values / 4);
  x.bypass_bitmaps = {0, 0};
  return x;
}

// Copies between the object's byte images and the effect's typed blocks.
template <class B>
B Load(const std::uint8_t* p) {
  B b;
  std::memcpy(b.data(), p, B::kSize);
  return b;
}
template <class B>
void Store(const B& b, std::uint8_t* p) {
  std::memcpy(p, b.data(), B::kSize);
}

// Words of the object's context at byte offsets.
inline std::uint32_t U32(const FxObject& o, std::size_t off) { return fx::LoadU32(o.context.data() + off); }
inline float F32(const FxObject& o, std::size_t off) { return std::bit_cast<float>(U32(o, off)); }
inline void SetU32(FxObject& o, std::size_t off, std::uint32_t v) { fx::StoreU32(o.context.data() + off, v); }
inline void SetF32(FxObject& o, std::size_t off, float v) { SetU32(o, off, std::bit_cast<std::uint32_t>(v)); }
// Sets or clears `bits` of the word at `off`.
inline void SetBits(FxObject& o, std::size_t off, std::uint32_t bits, bool on) {
  const std::uint32_t w = U32(o, off);
  SetU32(o, off, on ? (w | bits) : (w & ~bits));
}

// The effect's own view state, kept behind the object's `own` pointer from creation to
// destruction: hooks for FxPlugHooks::created and ::destroyed, and the accessor.
template <class State>
void CreateState(FxObject& o) {
  o.own = new State();
}
template <class State>
void DestroyState(FxObject& o) {
  delete static_cast<State*>(o.own);
  o.own = nullptr;
}
template <class State>
State& StateOf(FxObject& o) {
  return *static_cast<State*>(o.own);
}

// The whole definition of an effect's plug-in: its default context, its block computation
// and, where the effect has one, its check hook, run when a context is set whole (only the
// fields the hook names are rewritten). `views` adds the effect's views, meters, automation
// and remote rows to the definition (it may replace the computation hook too).
template <class Context, class Block, Context (*MakeDefault)(), auto Compute,
          void (*Validate)(Context&) = nullptr>
const FxPlugDefinition& EffectPlugin(const fx::PlugInInfo& info, void (*views)(FxPlugDefinition&) = nullptr) {
  static const Context kDefault = MakeDefault();
  static const FxPlugDefinition d = [&info, views] {
    FxPlugDefinition x = EffectDefinition<Context, Block>(info, kDefault.data());
    x.hooks.compute_block = [](FxObject& o, const std::uint8_t* context, std::uint8_t* block) {
      Block out{};
      Compute(Load<Context>(context), o.sample_rate, out);
      Store(out, block);
    };
    if (Validate != nullptr) {
      x.hooks.context_set = [](FxObject& o) {
        Context c = Load<Context>(o.context.data());
        Validate(c);
        Store(c, o.context.data());
      };
    }
    if (views) views(x);
    return x;
  }();
  return d;
}

}  // namespace fxplug
