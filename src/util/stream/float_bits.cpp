/*
 * Works on floats as 32-bit patterns, changing the exponent or sign field with integer operations,
 * so no step rounds.
 */
#include "util/stream/float_bits.h"

#include <bit>

namespace {

constexpr std::uint32_t kSignBit = 0x80000000u;
constexpr std::uint32_t kExponentMask = 0x7F800000u;
constexpr int kExponentShift = 23;

std::uint32_t Bits(float x) noexcept {
    return std::bit_cast<std::uint32_t>(x);
}
bool IsZero(std::uint32_t bits) noexcept {
    return (bits & ~kSignBit) == 0;
}
int ExponentField(std::uint32_t bits) noexcept {
    return static_cast<int>((bits & kExponentMask) >> kExponentShift);
}
float WithExponentField(std::uint32_t bits, int field) noexcept {
    return std::bit_cast<float>((bits & ~kExponentMask) | static_cast<std::uint32_t>(field) << kExponentShift);
}

}  // namespace

std::uint32_t v3d_UtilFloatSortKey(float x) noexcept {
    const std::uint32_t bits = Bits(x);
    // Inverting a negative value reverses the order of magnitudes and clears the top bit; setting
    // that bit puts the others above. So -0 gives 0x7FFFFFFF and +0 gives 0x80000000.
    return (bits & kSignBit) != 0 ? ~bits : bits | kSignBit;
}

float v3d_UtilLdexpF(float x, int n) noexcept {
    const std::uint32_t bits = Bits(x);
    if (IsZero(bits)) return x;
    // The 64-bit sum cannot overflow, whatever n is.
    const std::int64_t field = std::int64_t{ExponentField(bits)} + n;
    if (field < 1) return 0.0f;
    if (field > 254) return WithExponentField(bits, 254);
    return WithExponentField(bits, static_cast<int>(field));
}

void v3d_UtilFrexpF(float x, float& mantissa, int& exponent) noexcept {
    const std::uint32_t bits = Bits(x);
    if (IsZero(bits)) {
        mantissa = 0.0f;
        exponent = 0;
        return;
    }
    // Field 126 stands for magnitudes in [0.5, 1). For 8.0 the field is 130, giving exponent 4 and
    // mantissa 0.5.
    exponent = ExponentField(bits) - 126;
    mantissa = WithExponentField(bits, 126);
}
