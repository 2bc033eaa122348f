/*
 * Turns the stored raw value of an equaliser band into its gain text, taking the value from the
 * bank in use and cutting it to half-dB steps on the scale of the selected range.
 */
#include "deskora/engine/graphic_eq_text.h"

#include <cmath>
#include <cstdio>

#include "deskora/model/page_access.h"

std::string Eq_FormatBandGain(int page, int channel, int band) {
  const int bank = Page_Get(page, PageSection::ProcChannels, channel, PageField::Eq, 0, eqcode::kGraphicSet);
  const int item = bank != 0 ? eqcode::kGraphic2 : eqcode::kGraphic1;
  const int raw = Page_Get(page, PageSection::ProcChannels, channel, PageField::Eq, band, item);
  const bool wide = Page_Get(page, PageSection::ProcChannels, channel, PageField::Eq, 0, eqcode::kGraphicRange) == 1;
  // Raw 126 is "+0" in both ranges: 126 / 3.5 gives 36 half steps, less 18, and 126 / 10.5 gives
  // 12, less 6. Raw 100 in the narrow range gives 9.52, cut to 9, so "-1.5".
  const float x = wide ? std::trunc(static_cast<float>(raw) / 3.5f) * 0.5f - 18.0f
                       : std::trunc(static_cast<float>(raw) / 10.5f) * 0.5f - 6.0f;
  char text[16];
  std::snprintf(text, sizeof text, x != std::trunc(x) ? "%+.1f" : "%+.0f", static_cast<double>(x));
  return text;
}
