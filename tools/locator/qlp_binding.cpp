/*
 * Keeps the table of library calls the locator goes through; a bound table is held by pointer and
 * must outlive its use.
 */
#include "tools/locator/qlp_binding.h"

namespace {

const QlpEntries kLibrary = {
    QLPSetApplicationCallback, QLPDiscover, QLPPingDevice, QLPMacToID,
    QLPGetIP, QLPSetIP, QLPChooseIPAddress, QLPUpgradeDevice, QLPPingDeviceLater, QLPUpgradeDeviceLater,
};

const QlpEntries* g_bound = &kLibrary;

}  // namespace

const QlpEntries& Qlp() { return *g_bound; }

void Qlp_Bind(const QlpEntries* entries) { g_bound = entries ? entries : &kLibrary; }
