/// The coded values that state command arguments carry: property bits, group masks and the markers
/// for "no end" and "no time". Commands pass these as plain ints and floats (as the command stream
/// encodes them); these names say what the bits mean.
#pragma once

#include <cstdint>
#include <limits>

/// `SetModeProperty` bits. Setting the property stops the mode.
enum class v3d_EngEmpModeProp : std::int32_t {
    Cyclic = 0x1,      ///< the phase is kept in [0, 1)
    LocalClock = 0x2,  ///< runs on the local clock instead of the simulation clock
};

/// `SetSoundProperty` bits. Setting the property stops the sound.
enum class v3d_EngEmpSoundProp : std::int32_t {
    Looped = 0x1,
};

constexpr std::int32_t operator|(v3d_EngEmpModeProp a, v3d_EngEmpModeProp b) noexcept {
    return static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b);
}
/// Whether the bits of a property argument hold the flag.
template <class Prop>
constexpr bool v3d_EngEmpHas(std::int32_t bits, Prop flag) noexcept {
    return (bits & static_cast<std::int32_t>(flag)) != 0;
}

/// The group mask of a new instance or sound: every bit set. Scene queries skip instances whose group
/// shares a bit with their group mask; a sound port mutes sounds likewise.
inline constexpr std::int32_t v3d_EngEmpAllGroups = -1;

/// A mode target of plus or minus this moves without end; a `PlaySound` remaining time of this never
/// ends (looped, or of a length the sender does not know).
inline constexpr float v3d_EngEmpEndless = std::numeric_limits<float>::max();

/// Inside the stages clocks and per-object times are doubles (seconds from 0); this one is "no time":
/// a stopped texture, a sound that is not playing, a sound without end. Compared exactly.
inline constexpr double v3d_EngEmpNoTime = std::numeric_limits<double>::max();
