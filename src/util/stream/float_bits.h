/// Operations on the bits of IEEE 754 single floats, for the engine's value packing.
///
/// They work on the exponent field directly and treat no input specially beyond zero: a denormal's
/// exponent field 0 is used as it is, and an infinity or not-a-number has the field 255 like any other.
/// Nothing fails.
#pragma once

#include <cstdint>

/// A key that sorts as the float values when compared as an unsigned integer: -0 sorts just below +0.
std::uint32_t v3d_UtilFloatSortKey(float x) noexcept;
/// x times 2 to the n on the exponent field: zero stays as it is, a field below 1 gives +0 (no
/// denormals, no sign), a field above 254 becomes 254 (a large finite value, not infinity).
float v3d_UtilLdexpF(float x, int n) noexcept;
/// Splits x into a mantissa of magnitude in [0.5, 1) and an exponent with x = mantissa x 2^exponent;
/// for either zero the mantissa is +0 and the exponent 0.
void v3d_UtilFrexpF(float x, float& mantissa, int& exponent) noexcept;
