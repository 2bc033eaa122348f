// The firmware versions of the EtherSound units.
#include "deskora/engine/ethersound_link.h"

#include <array>

namespace {
// UnitVersionTable: per unit the major and minor number.
std::array<std::array<int, 2>, 6> g_unit_versions{};
}  // namespace

int EsLink_UnitVersion(int unit, int which) {
  if (unit < 0 || unit >= 6 || which < 0 || which >= 2) return 0;
  return g_unit_versions[static_cast<std::size_t>(unit)][static_cast<std::size_t>(which)];
}

void EsLink_SetUnitVersion(int unit, int major, int minor) {
  if (unit < 0 || unit >= 6) return;
  g_unit_versions[static_cast<std::size_t>(unit)] = {major, minor};
}
