// A stand-in kavi for the binding tests: every entry of the binding but QB8test, each
// counting its calls; Init counts too, so a test can see that it was not called.

#include <cstdint>

// C linkage exports the plain names, without the parameter types C++ would add, so a lookup by
// name finds them. The default visibility keeps them exported even when the library is built with
// hidden symbols.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

extern "C" {
// Exported as data, so a test can look up its address and read it. It counts for as long as the
// library stays loaded, and nothing here sets it back to 0. The definition stands in a linkage
// block because compilers may warn about an initialiser on a variable declared extern directly.
__attribute__((visibility("default"))) std::int32_t fake_kavi_init_calls = 0;
}
// The pointer is ignored, so a null one does no harm. Counting is the only effect.
FAKE_EXPORT void Init(void*) { ++fake_kavi_init_calls; }
// The one function here that answers something other than 0, and it does so without any call to
// Init before it.
FAKE_EXPORT std::int32_t status_kavi() { return 1; }
// From here on the functions take no parameters and return 0. As the exported name says nothing
// about parameters, finding an entry does not show that its signature matches the real one.
FAKE_EXPORT std::int32_t OutPort() { return 0; }
FAKE_EXPORT std::int32_t InPort() { return 0; }
FAKE_EXPORT std::int32_t OutDsp() { return 0; }
// Keeps nothing, so status_kavi still answers 1 after a status has been put.
FAKE_EXPORT std::int32_t status_kavi_put() { return 0; }
FAKE_EXPORT std::int32_t TimeOutErrorGet() { return 0; }
FAKE_EXPORT std::int32_t RazPortParallele() { return 0; }
FAKE_EXPORT std::int32_t waitACK() { return 0; }
FAKE_EXPORT std::int32_t bit_trans() { return 0; }
FAKE_EXPORT std::int32_t Tempo_Micro_Seconde() { return 0; }
FAKE_EXPORT std::int32_t LecRap() { return 0; }
FAKE_EXPORT std::int32_t kavi_send_CRC() { return 0; }
// The read functions write nothing through any pointer, so a caller's buffer stays as it was; a
// test cannot expect data from them.
FAKE_EXPORT std::int32_t Es_Read() { return 0; }
FAKE_EXPORT std::int32_t FirmwareRead() { return 0; }
FAKE_EXPORT std::int32_t FirmwareGet() { return 0; }
FAKE_EXPORT std::int32_t Es_Write() { return 0; }
FAKE_EXPORT std::int32_t FirmwareSet() { return 0; }
FAKE_EXPORT std::int32_t RequeteInfoDSP() { return 0; }
FAKE_EXPORT std::int32_t Init_Port_Parallele() { return 0; }
FAKE_EXPORT std::int32_t SendKX() { return 0; }
FAKE_EXPORT std::int32_t SendPlug() { return 0; }
FAKE_EXPORT std::int32_t SendPlugDiff() { return 0; }
FAKE_EXPORT std::int32_t ReadPlug() { return 0; }
FAKE_EXPORT std::int32_t FrequenceSysteme() { return 0; }
FAKE_EXPORT std::int32_t Status_Synchro_WT() { return 0; }
FAKE_EXPORT std::int32_t Command_Synchro_DSP() { return 0; }
FAKE_EXPORT std::int32_t Command_Synchro_WT() { return 0; }
FAKE_EXPORT std::int32_t CommandES2() { return 0; }
FAKE_EXPORT std::int32_t Es_Roe() { return 0; }
FAKE_EXPORT std::int32_t Es_WriteMacAdress() { return 0; }
FAKE_EXPORT std::int32_t Es_ReadId() { return 0; }
FAKE_EXPORT std::int32_t Es_WriteBroadcast() { return 0; }
// Answers 0 each time, as no state is kept that could change.
FAKE_EXPORT std::int32_t Nex_Status_Changed() { return 0; }
FAKE_EXPORT std::int32_t Es_WriteId() { return 0; }
FAKE_EXPORT std::int32_t Nex_Status_Read() { return 0; }
FAKE_EXPORT std::int32_t Nex_Status_Raz() { return 0; }
FAKE_EXPORT std::int32_t Es_Semaphore() { return 0; }
FAKE_EXPORT std::int32_t RemoteVIRO_NEX() { return 0; }
FAKE_EXPORT std::int32_t RemoteQB8KX_Equ31_NEX() { return 0; }
FAKE_EXPORT std::int32_t RemoteKX8D_NEX() { return 0; }
FAKE_EXPORT std::int32_t SendPW() { return 0; }
FAKE_EXPORT std::int32_t SendGN() { return 0; }
FAKE_EXPORT std::int32_t SendQY() { return 0; }
FAKE_EXPORT std::int32_t ReadVumeter() { return 0; }
FAKE_EXPORT std::int32_t FreeCPUCycle_Measure() { return 0; }
FAKE_EXPORT std::int32_t PlugPatchKeyIn() { return 0; }
FAKE_EXPORT std::int32_t Reco_AVIOM() { return 0; }
FAKE_EXPORT std::int32_t MonoStereo_AVIOM() { return 0; }
FAKE_EXPORT std::int32_t Es_Read_AVIOM() { return 0; }
// The flash functions have no effect either, so calling them in any order gives the same result.
FAKE_EXPORT std::int32_t UpdateFlash_ModeProg_QB8() { return 0; }
FAKE_EXPORT std::int32_t UpdateFlash_Fin_ModeProg_QB8() { return 0; }
FAKE_EXPORT std::int32_t UpdateFlash_CS_FLASH_QB8() { return 0; }
FAKE_EXPORT std::int32_t UpdateFlash_WriteFlash_QB8() { return 0; }
FAKE_EXPORT std::int32_t UpdateFlash_ReadFlash_QB8() { return 0; }
FAKE_EXPORT std::int32_t UpdateFlash_TestCRC_QB8() { return 0; }
FAKE_EXPORT std::int32_t UpdateFlash_EraseFlash_QB8() { return 0; }
FAKE_EXPORT std::int32_t UpdateFlash_ModeProg_DSP() { return 0; }
FAKE_EXPORT std::int32_t UpdateFlash_Fin_ModeProg_DSP() { return 0; }
FAKE_EXPORT std::int32_t UpdateFlash_Version_FPGA_DSP() { return 0; }
FAKE_EXPORT std::int32_t UpdateFlash_EraseFlash_DSP() { return 0; }
FAKE_EXPORT std::int32_t UpdateFlash_WriteFlash_DSP() { return 0; }
FAKE_EXPORT std::int32_t UpdateFlash_ReadFlash_DSP() { return 0; }
// The name has to match the binding's spelling exactly, here as for the other entries: a lookup by
// name fails on a single different letter, and nothing reports it when this library is built.
FAKE_EXPORT std::int32_t VersionDLL() { return 0; }
FAKE_EXPORT std::int32_t Reco() { return 0; }
FAKE_EXPORT std::int32_t QB8PatchInKavi() { return 0; }
FAKE_EXPORT std::int32_t QB8PatchOutKavi() { return 0; }
FAKE_EXPORT std::int32_t QB8GainOutKavi() { return 0; }
FAKE_EXPORT std::int32_t QB8GainInKavi() { return 0; }
FAKE_EXPORT std::int32_t PlugPatchIn() { return 0; }
FAKE_EXPORT std::int32_t PlugRunQB8() { return 0; }
FAKE_EXPORT std::int32_t PatchPlugDelay() { return 0; }
FAKE_EXPORT std::int32_t ParamPlugDelay() { return 0; }
FAKE_EXPORT std::int32_t RessourcePlugFreeQB8() { return 0; }
// QB8test is left out on purpose, as the opening comment says. Adding it beside its neighbours
// would leave the binding tests without an entry that cannot be found.
FAKE_EXPORT std::int32_t QB8plug() { return 0; }
FAKE_EXPORT std::int32_t QB8plugCheck() { return 0; }
FAKE_EXPORT std::int32_t TAPTimingQB8() { return 0; }
FAKE_EXPORT std::int32_t InitRK8() { return 0; }
FAKE_EXPORT std::int32_t reco_RackES() { return 0; }
FAKE_EXPORT std::int32_t DSP_sinus() { return 0; }
FAKE_EXPORT std::int32_t DSP_MesureAudio() { return 0; }
FAKE_EXPORT std::int32_t DSP_ConfigWriteKavi() { return 0; }
FAKE_EXPORT std::int32_t DSP_PatchOutKavi() { return 0; }
FAKE_EXPORT std::int32_t DSP_Delay() { return 0; }
FAKE_EXPORT std::int32_t DSP_Process() { return 0; }
FAKE_EXPORT std::int32_t DSP_MixProcess() { return 0; }
FAKE_EXPORT std::int32_t DSP_MixMix() { return 0; }
// An entry added to the binding needs a function here too, or it would be missing alongside
// QB8test.
FAKE_EXPORT std::int32_t DSP_Balistique() { return 0; }
