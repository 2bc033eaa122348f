// Texts and remote positions that the delay and chorus views share.
#pragma once

#include <string>

namespace fx {

inline constexpr float kLinearGainMin = 2.5118864e-26f, kLinearGainMax = 1.9952623f;

// A balance or pan readout: "L" at -100, "C" at 0, "R" at +100, else "%0.0f%".
std::string BalanceReadout(float percent);
// The same as a remote text: "L%0.0f%" of -x left of centre, "C0%", "R%0.0f%".
std::string BalanceRemoteText(float percent);
// A linear gain's readout: "-inf" at or below 0.00001, else "%0.1fdb" of its level.
std::string GainReadout(float gain);
// Its remote text: "-inf" below -99 dB, else "%0.1fdb".
std::string GainRemoteText(float gain);
// Its typed-entry text: "-100.0db" at or below 0.00001, else "%0.1fdb".
std::string GainEditText(float gain);
// Remote positions (0..1) of a percentage in -100..100 and of a linear gain.
inline double PercentPosition(double x) { return (x + 100.0) * 0.005; }
inline double GainPosition(double x) { return (x - double(kLinearGainMin)) * 0.501187264919281; }

}  // namespace fx
