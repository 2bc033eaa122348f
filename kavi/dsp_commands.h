#pragma once

// Direct commands to the interface DSP and to the converter boards: a test sine, meter
// ballistics, output patches, delays, processing and mix blocks, a level measurement and
// single settings of the PW8D, GN8D, QY8 and KX8D boards. DSP stream bytes go out with
// OutDsp; offline nothing is sent.

#include <cstdint>

namespace kavi {

// Level in dB to the DSP's gain code 0..240 (limited to -90..+30 dB, half-dB steps).
int Gain_ToCode(float db);

void DSP_sinus(std::int32_t on);
void DSP_Balistique(float attack, float hold, float release);
void DSP_PatchOutKavi(std::int32_t output, std::int32_t source, std::int32_t offset, float level);
std::int32_t DSP_ConfigWriteKavi(std::int32_t board, std::int32_t value1, std::int32_t value2);
void DSP_Delay(std::int32_t channel, std::int32_t delay1, std::int32_t delay2);
void DSP_Process(std::int32_t channel, const std::uint8_t* record);
void DSP_MixProcess(std::int32_t block, const float* levels, std::int32_t count);
void DSP_MixMix(std::int32_t block, const float* levels, std::int32_t count);
void DSP_MesureAudio(std::int32_t slot, std::int32_t point, float* out1, float* out2);

void SendPW(std::int32_t partner, std::int32_t board, std::int32_t channel, float gain,
            std::int32_t link);
void SendGN(std::int32_t partner, std::int32_t board, std::int32_t channel, std::int32_t value);
void SendQY(std::int32_t board, std::int32_t channel, float gain, std::int32_t settings);
std::int32_t SendKX(std::int32_t board, std::int32_t channel, const std::uint8_t* record);

// Bytes of a processing block as DSP_Process sends them after the channel.
void DSP_ProcessBytes(const std::uint8_t* record, std::uint8_t out[24]);

// The 43-byte KX8D frame of a crossover record.
void SendKX_Frame(std::int32_t board, std::int32_t channel, const std::uint8_t* record,
                  std::uint8_t out[43]);

}  // namespace kavi
