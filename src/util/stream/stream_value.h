/// Integers and floats of fixed width and byte order, read from and written to a stream.
///
/// Every read goes through the stream's exact `Read` and every write through its exact `Write`, so a
/// read at the end gets the stream's end-of-data behaviour: an error report and zero bytes for what
/// was missing, the value built from the bytes that were there followed by zeros (the checked stream
/// throws instead). Writes add no checks of their own. Floats travel as the 32 bits of their IEEE 754
/// single form. There is deliberately no little-endian write and no 64-bit little-endian read: no
/// format of the engine stores them.
#pragma once

#include <cstdint>

#include "util/stream/stream.h"

std::uint8_t v3d_UtilStreamReadU8(v3d_CUtilStream& stream);
std::uint16_t v3d_UtilStreamReadU16BE(v3d_CUtilStream& stream);
std::uint16_t v3d_UtilStreamReadU16LE(v3d_CUtilStream& stream);
std::uint32_t v3d_UtilStreamReadU32BE(v3d_CUtilStream& stream);
std::uint32_t v3d_UtilStreamReadU32LE(v3d_CUtilStream& stream);
std::uint64_t v3d_UtilStreamReadU64BE(v3d_CUtilStream& stream);
float v3d_UtilStreamReadF32BE(v3d_CUtilStream& stream);
float v3d_UtilStreamReadF32LE(v3d_CUtilStream& stream);

void v3d_UtilStreamWriteU8(v3d_CUtilStream& stream, std::uint8_t value);
void v3d_UtilStreamWriteU16BE(v3d_CUtilStream& stream, std::uint16_t value);
void v3d_UtilStreamWriteU16LE(v3d_CUtilStream& stream, std::uint16_t value);
void v3d_UtilStreamWriteU32BE(v3d_CUtilStream& stream, std::uint32_t value);
void v3d_UtilStreamWriteU64BE(v3d_CUtilStream& stream, std::uint64_t value);
void v3d_UtilStreamWriteF32BE(v3d_CUtilStream& stream, float value);
