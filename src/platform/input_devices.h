/// Buffered input devices: the keyboard, the mouse and the game pads, each a queue of records (object
/// offset, data) that the message pump (platform/window.h) fills on the main thread and that a reader
/// empties on any thread, in the manner of the buffered input API the engine's drivers are written
/// against, with its offsets, data and result numbers.
///
/// Records:
/// - Keyboard: offset the key's scan code (platform/key_table.h; the keypad's decimal key is 0xB3),
///   data 0x80 pressed or 0 released; one record per change, never for automatic repeats. When a window
///   loses focus, every key still held is released.
/// - Mouse: offsets 0, 4 and 8 for the X, Y and wheel axes with the signed count as data (pixels of
///   movement; 120 per wheel notch, positive away from the user), 12 + i for button i (left, right,
///   middle, fourth, fifth) with 0x80 or 0. The motion of one pump pass is merged into one record per
///   axis, written before the next button record and at the end of the pass, so that a full buffer
///   loses motion before it loses a release. Focus loss releases the buttons held.
/// - Pad: offsets of the joystick state record: axes X 0, Y 4, Z 8, X rotation 12, Y rotation 16,
///   Z rotation 20, sliders 24 and 28, hats 32, 36, 40 and 44, button i at 48 + i. Axis data is the
///   position scaled to the axis's range (0 to 65535 until `SetRange`) after the dead zone, which
///   centres every position within that share of the half range and stretches the rest to the ends;
///   a record comes only when that value changes. Hat data is hundredths of a degree clockwise from
///   north, 0xFFFFFFFF when centred; buttons 0x80 or 0. A standard controller has the axes X, Y,
///   X rotation and Y rotation (the sticks), one hat (the pad's cross) and ten buttons (A, B, X, Y,
///   left and right shoulder, back, start, left and right stick) and is named
///   "Controller (XBOX 360 For Windows)"; any other pad reports its axes in the order above, up to four
///   hats and up to 128 buttons, under the system's name.
///
/// A device keeps records only while acquired, up to its buffer size (0, keeping nothing, until
/// `SetBufferSize`); a full buffer drops new records, and the next read delivers what it holds and
/// answers `BufferOverflow`. `Unacquire` empties it. A pad that has been unplugged cannot be acquired
/// and its reads answer `InputLost`; it never comes back. Input is not tied to focus: a display
/// without a window manager never gives any. Creation, acquiring and destruction belong to the main
/// thread; `Poll` and `GetData` may run on any thread.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

union SDL_Event;
struct _SDL_GameController;
struct _SDL_Joystick;

namespace platform {

class Window;

/// The outcome of a device call, with the input API's numbers.
enum class InputResult : std::int32_t {
    Ok = 0,
    BufferOverflow = 1,
    NotAcquired = static_cast<std::int32_t>(0x8007000C),
    InputLost = static_cast<std::int32_t>(0x8007001E),
    Unplugged = static_cast<std::int32_t>(0x80040209),
    NotBuffered = static_cast<std::int32_t>(0x80040207),
    ObjectNotFound = static_cast<std::int32_t>(0x80070002),
    InvalidParam = static_cast<std::int32_t>(0x80070057),
    DeviceNotRegistered = static_cast<std::int32_t>(0x80040154),
    Generic = static_cast<std::int32_t>(0x80004005),
};

inline bool Failed(InputResult result) {
    return static_cast<std::int32_t>(result) < 0;
}
/// The symbolic name of a result number, as "DIERR_NOTACQUIRED"; "Unknown" for others.
std::string_view InputResultName(std::int32_t result);

struct InputRecord {
    std::uint32_t offset = 0;
    std::uint32_t data = 0;
    friend bool operator==(const InputRecord&, const InputRecord&) = default;
};

/// Starts the game-pad side of the window system; false, with its reason, when it cannot.
bool StartInput(std::string& error);

class InputDevice {
public:
    virtual ~InputDevice();
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    /// Records kept at most; fewer than 0 is `InvalidParam`.
    InputResult SetBufferSize(int records);
    /// Exclusive use takes the mouse for the window (relative motion, the pointer held); the keyboard
    /// and pads ignore it.
    void SetCooperation(Window* window, bool exclusive);
    InputResult Acquire();
    void Unacquire();
    bool IsAcquired() const;
    InputResult Poll();
    /// Moves up to out.size() of the oldest records into out and answers how many in count.
    InputResult GetData(std::span<InputRecord> out, int& count);

protected:
    InputDevice();

    /// Main thread, from the pump.
    virtual void Feed(const SDL_Event& event) = 0;
    virtual void EndPump() {}
    virtual void OnAcquired(bool acquired) { (void)acquired; }
    void Push(InputRecord record);
    /// A device that has gone for good.
    void MarkUnplugged();

    bool m_exclusive = false;

private:
    friend void FeedInput(const SDL_Event& event);
    friend void EndInputPump();

    mutable std::mutex m_lock;
    std::deque<InputRecord> m_records;
    int m_capacity = 0;
    bool m_overflow = false;
    bool m_acquired = false;
    bool m_unplugged = false;
};

class KeyboardDevice final : public InputDevice {
public:
    static std::unique_ptr<KeyboardDevice> Create();

private:
    KeyboardDevice() = default;
    void Feed(const SDL_Event& event) override;
    void ReleaseAll();

    std::uint8_t m_down[256] = {};
};

class MouseDevice final : public InputDevice {
public:
    static std::unique_ptr<MouseDevice> Create();
    ~MouseDevice() override;

    int GetButtonCount() const { return 5; }
    int GetAxisCount() const { return 3; }

private:
    MouseDevice() = default;
    void Feed(const SDL_Event& event) override;
    void EndPump() override;
    void OnAcquired(bool acquired) override;
    void FlushMotion();

    int m_pending[3] = {};
    bool m_down[5] = {};
    bool m_relativeAsked = false;
};

struct PadInfo {
    /// Names the pad for as long as it stays plugged in.
    std::int32_t instance = 0;
    std::string name;
};

/// The pads attached now, in the system's order; empty when input cannot start.
std::vector<PadInfo> ListPads();

enum class PadObjectType { Button, Axis, Hat };
enum class PadAxis { None, X, Y, Z, RotX, RotY, RotZ, Slider };

struct PadObject {
    int offset = 0;
    PadObjectType type = PadObjectType::Button;
    PadAxis axis = PadAxis::None;
    /// "Button 0", "X Axis", "Slider", "Hat Switch" and so on.
    std::string name;
};

class PadDevice final : public InputDevice {
public:
    /// The pad of that instance; null when it is not attached (any more).
    static std::unique_ptr<PadDevice> Open(std::int32_t instance);
    ~PadDevice() override;

    const std::string& GetName() const { return m_name; }
    /// The object at the offset, if there is one.
    std::optional<PadObject> GetObjectInfo(int offset) const;
    /// The data range of the axis at the offset; `ObjectNotFound` for an offset that is no axis,
    /// `InvalidParam` for an empty range.
    InputResult SetRange(int offset, int minimum, int maximum);
    /// The dead zone of every axis, in ten-thousandths of the half range (0 to 10000).
    InputResult SetDeadZone(int tenThousandths);

private:
    struct Axis {
        int offset = 0;
        int minimum = 0;
        int maximum = 65535;
        int raw = 0;
        std::uint32_t last = 0;
    };
    struct Hat {
        int offset = 0;
        std::uint32_t last = 0xFFFFFFFF;
    };

    PadDevice() = default;
    void Feed(const SDL_Event& event) override;
    void FeedController(const SDL_Event& event);
    void FeedJoystick(const SDL_Event& event);
    void MoveAxis(std::size_t index, int raw);
    void MoveHat(std::size_t index, int bits);
    void PressButton(std::size_t index, bool down);
    std::uint32_t Scaled(const Axis& axis) const;

    _SDL_GameController* m_controller = nullptr;
    _SDL_Joystick* m_joystick = nullptr;
    std::int32_t m_instance = 0;
    std::string m_name;
    std::vector<PadObject> m_objects;
    std::vector<Axis> m_axes;
    std::vector<Hat> m_hats;
    std::vector<bool> m_buttons;
    int m_deadZone = 0;
    int m_crossBits = 0;
};

}  // namespace platform
