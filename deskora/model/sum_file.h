#pragma once

// Checksummed files: a payload of a length known to the reader, followed by the
// little-endian 32-bit sum of its bytes. No header, no magic, no length field.
//
//   offset 0  n bytes  payload, byte for byte as held in memory
//   offset n  u32      sum of the n payload bytes (each 0..255), modulo 2^32
//
// Writes are atomic (the previous file stays until the new one is complete on disk).
// Reads are staged: the caller's buffer changes only when the whole payload and its 4
// sum bytes were read and the sum matches. Bytes past n + 4 are ignored.

#include <cstddef>
#include <cstdint>
#include <string>

std::uint32_t SumFile_ByteSum(const void* buffer, std::size_t n);

// 1 when the file was written completely and put in place, else 0 (previous file kept).
int SumFile_Write(const std::string& path, const void* buffer, std::size_t n);

// 1 when n payload bytes and the sum were read and the sum matches; the buffer is then
// filled. A file that cannot be opened answers 0 silently; a short or damaged one shows
// "File read error :\n<path>" in the plain message box (not with `tell` off: the caller says
// it in its own words) and answers 0.
int SumFile_Read(const std::string& path, void* buffer, std::size_t n, bool tell = true);

// The streamed form: several pieces, one sum at the end. One stream at a time.
// Writing: the pieces go to a temporary that SumStream_CloseWrite puts in place; a failed
// open or write makes the later writes do nothing and the close answer 0.
void SumStream_OpenWrite(const std::string& path);
void SumStream_Write(const void* buffer, std::size_t n);
int SumStream_CloseWrite();

// Reading: the pieces are read into the callers' buffers as they come, so callers read
// into staging buffers and use them only when SumStream_CloseRead answers 1. A missing
// file reads nothing and answers 0 silently; a short file or a wrong sum shows the read
// error and answers 0.
void SumStream_OpenRead(const std::string& path);
void SumStream_Read(void* buffer, std::size_t n);
int SumStream_CloseRead();
