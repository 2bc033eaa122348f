#pragma once
// The gains of the console's mixing matrix, computed from the current page and sent to the
// DSP through OutDsp, one byte a call. Each block is one command of the DSP command stream:
//
//   row      0xF8, row address, one gain code per column (50) or per bus (105)
//   mix row  0xF9, column address, 50 gain codes in column order
//   source   0xFB, column, source & 0x7F, (source >> 7) & 7, gain code
//
// The hardware synchronisation decides when a block is sent; the senders keep no cache.
#include <array>
#include <cstdint>

// The DSP's column order of the 50 mixes, and its inverse (the column of each mix, 255 for
// a mix without a column).
using MixColumnOrder = std::array<uint8_t, 50>;
using MixColumns = std::array<uint8_t, 50>;

// The VCA factor of an object (section 0 strip, 1 bus, 2 mix) with its owner strip: mode 0
// the gain (product with "And", maximum with "Or"), mode 1 the on flag; 1.0 when no VCA
// strip controls the object.
double Gain_VcaFactor(int page, int index, int section, int owner, int mode);

// The VCA strips of a page in strip order, for callers that want many factors of one page
// without scanning every strip's kind each time.
struct VcaStrips {
  std::array<uint8_t, 84> strips{};
  int count = 0;
};
VcaStrips Gain_VcaStrips(int page);
// As above, over VCA strips read before (their kinds must not have changed since).
double Gain_VcaFactor(int page, int index, int section, int owner, int mode, const VcaStrips& vcas);

// The VCA factors of one page for a pass that sends many rows (in AFL every monitor row is
// worked out each pass): each what Gain_VcaFactor gives (gain, mode 0; on flag, mode 1),
// worked out when first asked for and kept. Valid while the page's routing, levels, mutes and
// strip kinds stay as they were (one pass).
struct VcaFactor {
  double gain = 1.0;
  double on = 1.0;
};
class VcaFactors {
 public:
  explicit VcaFactors(int page) : page_(page) {}
  int page() const { return page_; }
  // A strip (0..83, or 255: none) with itself as owner: what a bus or mix without a side strip
  // takes.
  VcaFactor OfStrip(int strip);
  // A bus (section 1) or mix (section 2) with its owner strip.
  VcaFactor OfObject(int section, int index, int owner);

 private:
  struct Kept {
    bool known = false;
    int owner = 0;
    VcaFactor factor;
  };
  const VcaStrips& Strips();
  VcaFactor Keep(Kept& kept, int index, int section, int owner);

  int page_;
  bool strips_known_ = false;
  VcaStrips strips_;
  std::array<Kept, 84 + 1 + 105 + 50> kept_{};  // strips, none, buses, mixes
};

// The senders below take the current page's factors from `vcas` when given (for that page),
// and otherwise work out each one they need themselves.

// The linear output gain of a mix, dimmed by the talkback dim level when its owner strip
// talks back; 0.0 for a mix without an owner strip.
double Gain_MixSendGain(int page, int mix, VcaFactors* vcas = nullptr);

// The talkback row (row address 104).
void Gain_SendMixBlock(const MixColumnOrder& order);
// The row of one bus into the 50 mix columns.
void Gain_SendChannelBlock(int bus, const MixColumnOrder& order, VcaFactors* vcas = nullptr);
// The gain codes of a monitor mix's rows: the 105 buses into it, then the 50 mixes in
// column order.
using BusBlockCodes = std::array<uint8_t, 105 + 50>;
BusBlockCodes Gain_BusBlockCodes(int mix, const MixColumnOrder& order, VcaFactors* vcas = nullptr);
// The source and the columns of a monitor mix; returns the rows' codes it sent (all zero when
// the mix has no column). Mixes 48 and 49 wait 100 ms with their old source silenced before
// they take a new one.
BusBlockCodes Gain_SendBusBlock(int mix, const MixColumns& column, const MixColumnOrder& order, int source,
                                int apl_source, VcaFactors* vcas = nullptr);
// The source and the output row of any other mix.
void Gain_SendMatrixBlock(int mix, const MixColumns& column, const MixColumnOrder& order, int source,
                          VcaFactors* vcas = nullptr);

// The source last routed to monitor column m (mixes 48 and 49); 0 at start.
int Gain_MonitorSource(int mix);
// Forgets the routed monitor sources (start-up state).
void Gain_ResetMonitorSources();
