#pragma once

// The link to kavi: the binding, deskora's forwarders of kavi's entries 1 to 40, and the
// link check and watchdog.

#include <cstdint>
#include <string>

#include "deskora/model/hardware_port.h"
#include "kavi/kavi_api.h"

// Countdowns of the link watch.
inline constexpr int kTimerLinkCheck = 7;
inline constexpr int kTimerLinkSettle = 8;
// The period of the boards' watch while the link is up.
inline constexpr int kTimerBoardWatch = 19;
// System setting of the parallel port; 255 = none.
inline constexpr int kSettingParallelPort = 40;

// The one system record that deskora hands to kavi's Init: the racks' slots with their
// plug-in instances, and the table of bound kavi entry points. Zero at start.
Kavi_System_Record& Kavi_SystemRecord();

// Loads "../kavi/kavi.dll" and binds it into the record's table: 0, or -1 with a message
// (the table then answers safely and the status reads NO SYSTEM).
int Kavi_Bind(Kavi_System_Record* record);

// Forwarders: kavi's entries 1 to 40 by their own names, through the bound table. Not
// exported from the program, so kavi's own calls never reach them. Unbound entries answer
// like a link without a system.
std::int32_t status_kavi();
void OutPort(std::int32_t value, std::int32_t address);
std::int32_t InPort(std::int32_t value, std::int32_t address);
void OutDsp(std::int32_t value);
void status_kavi_put(std::int32_t status);
std::int32_t TimeOutErrorGet();
void RazPortParallele();
std::int32_t waitACK(std::int32_t level);
std::int32_t bit_trans();
std::int32_t Tempo_Micro_Seconde(std::int32_t reads);
std::int32_t LecRap(std::int32_t code);
std::int32_t kavi_send_CRC(std::int32_t length, const std::uint8_t* bytes);
std::int32_t Es_Read(std::int32_t reg);
std::int32_t FirmwareRead();
std::int32_t FirmwareGet(std::int32_t group, std::int32_t index);
std::int32_t Es_Write(std::int32_t reg, std::int32_t value);
std::int32_t FirmwareSet(std::int32_t group, std::int32_t index, std::int32_t value);
std::int32_t RequeteInfoDSP(std::int32_t kind, std::int32_t* out, std::int32_t start,
                            std::int32_t count);
void Init_Port_Parallele(std::int32_t select);
std::int32_t SendKX(std::int32_t unused, std::int32_t board, std::int32_t channel,
                    const std::uint8_t* record);
std::int32_t SendPlug(std::int32_t rack, std::int32_t slot, std::int32_t kind,
                      std::int32_t instance, const std::uint8_t* a, std::int32_t a_length,
                      const std::uint8_t* b, std::int32_t b_length);
std::int32_t SendPlugDiff(std::int32_t rack, std::int32_t slot, std::int32_t kind,
                          std::int32_t instance, const std::uint8_t* a, std::int32_t a_length,
                          const std::uint8_t* b, std::int32_t b_length);
std::int32_t ReadPlug(std::int32_t rack, std::int32_t slot, std::int32_t kind,
                      std::int32_t instance, std::uint8_t* out, std::int32_t count);
double FrequenceSysteme();
std::int32_t Status_Synchro_WT();
std::int32_t Command_Synchro_DSP(std::int32_t value);
std::int32_t Command_Synchro_WT(std::int32_t source);
std::int32_t CommandES2(std::int32_t direction, std::int32_t reg, std::int32_t b,
                        std::uint16_t* values);
std::int32_t Es_Roe(std::int32_t reg, std::int32_t ignored, std::int32_t key);
std::int32_t Es_WriteMacAdress(std::int32_t mac1, std::int32_t mac2, std::int32_t mac3,
                               std::int32_t reg, std::int32_t value);
std::int32_t Es_ReadId(std::int32_t id, std::int32_t reg);
std::int32_t Es_WriteBroadcast(std::int32_t reg, std::int32_t value);
std::int32_t Nex_Status_Changed(std::int32_t id);
std::int32_t Es_WriteId(std::int32_t id, std::int32_t reg, std::int32_t value);
std::int32_t Nex_Status_Read(std::int32_t id);
std::int32_t Nex_Status_Raz(std::int32_t id);
std::int32_t Es_Semaphore(std::int32_t take);
std::int32_t RemoteVIRO_NEX(std::int32_t id, std::int32_t ignored, std::int32_t first,
                            std::int32_t count, const std::uint8_t* levels,
                            const std::uint8_t* flags_a, const std::uint8_t* flags_b);
std::int32_t RemoteQB8KX_Equ31_NEX(std::int32_t id, std::int32_t ignored, std::int32_t address,
                                   const std::uint8_t* bands);
std::int32_t RemoteKX8D_NEX(std::int32_t id, std::int32_t ignored, std::int32_t address,
                            std::int32_t ignored2, std::int32_t c, std::int32_t flag,
                            std::int32_t d, const std::uint8_t* settings,
                            const std::uint8_t* band_a, const std::uint8_t* band_b);

// The rack description of a core's remote board; null when it gives none.
const Nex_Rack_Description* reco_RackES(std::int32_t id, std::int32_t ignored);

// Entry 62: the file-version text of kavi's library; "" when unbound.
std::string VersionDLL();

// The link check (each returns 0).
int KaviLink_Probe();
int KaviLink_ReadVersion();
int KaviLink_Connect();
// Called on every main-loop pass; does nothing after a failed binding.
int KaviLink_Watchdog();

// Binds kavi's entry points into the system record's table; 1 when every entry was bound.
// On a failure every entry is a safe stub and the status is NO SYSTEM.
int Kavi_Bind();
// The bound entries the start-up and shut-down call.
void Kavi_Reco();
void Kavi_InitRK8(int rack, int slot);
void Kavi_RazPortParallele();
// Forgets the last seen status (tests).
void KaviLink_ResetForTest();
