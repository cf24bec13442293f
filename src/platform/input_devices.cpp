/*
 * Turns SDL events into buffered input records for keyboards, mice and game pads. The pump passes
 * each event to `FeedInput`, which hands it to every live device; a device compares it with the
 * state it keeps and queues a record through `Push` when something changed. `EndInputPump` must
 * follow the events of a pump, since mouse motion is summed up until then. A caller acquires a
 * device, then drains its queue with `GetData`; records made while it is not acquired are dropped.
 * `m_lock` covers the queue and the flags that decide on it.
 */
#include "platform/input_devices.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/input_feed.h"
#include "platform/key_state.h"
#include "platform/key_table.h"
#include "platform/sdl_session.h"
#include "platform/window.h"

namespace platform {
namespace {

// Every live device, fed by the pump. Devices come and go on the main thread only.
std::vector<InputDevice*> g_devices;

constexpr std::uint32_t kPressed = 0x80;
constexpr std::uint32_t kHatCentred = 0xFFFFFFFF;
// The buttons follow three axes of four bytes each at offsets 0, 4 and 8, so button 1 reports at
// offset 13.
constexpr std::uint32_t kMouseButtonBase = 12;
constexpr int kPadHatBase = 32;
// Four hats of four bytes from offset 32 end right here, at 32 + 4 * 4 = 48.
constexpr int kPadButtonBase = 48;
constexpr const char* kStandardPadName = "Controller (XBOX 360 For Windows)";

struct ResultName {
    InputResult result;
    const char* name;
};

constexpr ResultName kResultNames[] = {
    {InputResult::Ok, "DI_OK"},
    {InputResult::BufferOverflow, "DI_BUFFEROVERFLOW"},
    {InputResult::NotAcquired, "DIERR_NOTACQUIRED"},
    {InputResult::InputLost, "DIERR_INPUTLOST"},
    {InputResult::Unplugged, "DIERR_UNPLUGGED"},
    {InputResult::NotBuffered, "DIERR_NOTBUFFERED"},
    {InputResult::ObjectNotFound, "DIERR_OBJECTNOTFOUND"},
    {InputResult::InvalidParam, "DIERR_INVALIDPARAM"},
    {InputResult::DeviceNotRegistered, "DIERR_DEVICENOTREG"},
    {InputResult::Generic, "DIERR_GENERIC"},
};

int MouseButtonIndex(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        case SDL_BUTTON_X1: return 3;
        case SDL_BUTTON_X2: return 4;
        default: return -1;
    }
}

// Hundredths of a degree, clockwise from up. Bits that form none of the eight directions count as
// centred.
std::uint32_t HatAngle(int bits) {
    switch (bits) {
        case SDL_HAT_UP: return 0;
        case SDL_HAT_RIGHTUP: return 4500;
        case SDL_HAT_RIGHT: return 9000;
        case SDL_HAT_RIGHTDOWN: return 13500;
        case SDL_HAT_DOWN: return 18000;
        case SDL_HAT_LEFTDOWN: return 22500;
        case SDL_HAT_LEFT: return 27000;
        case SDL_HAT_LEFTUP: return 31500;
        default: return kHatCentred;
    }
}

// A standard controller's buttons in the order it reports them; the cross is its hat.
int StandardButtonIndex(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return 0;
        case SDL_CONTROLLER_BUTTON_B: return 1;
        case SDL_CONTROLLER_BUTTON_X: return 2;
        case SDL_CONTROLLER_BUTTON_Y: return 3;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return 4;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return 5;
        case SDL_CONTROLLER_BUTTON_BACK: return 6;
        case SDL_CONTROLLER_BUTTON_START: return 7;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return 8;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return 9;
        default: return -1;
    }
}

// Must be one more than the highest index `StandardButtonIndex` answers: `PadDevice::Open` sizes
// `m_buttons` with it and then writes at those indices unchecked.
constexpr int kStandardButtonCount = 10;

int CrossBit(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return SDL_HAT_UP;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return SDL_HAT_RIGHT;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return SDL_HAT_DOWN;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return SDL_HAT_LEFT;
        default: return 0;
    }
}

// Opposite directions pressed together cancel out.
int CrossToHat(int bits) {
    // Up, down and right held together leave right alone, which `HatAngle` turns into 9000; up and
    // down alone leave nothing, so the hat reads centred.
    if ((bits & (SDL_HAT_UP | SDL_HAT_DOWN)) == (SDL_HAT_UP | SDL_HAT_DOWN)) bits &= ~(SDL_HAT_UP | SDL_HAT_DOWN);
    if ((bits & (SDL_HAT_LEFT | SDL_HAT_RIGHT)) == (SDL_HAT_LEFT | SDL_HAT_RIGHT)) {
        bits &= ~(SDL_HAT_LEFT | SDL_HAT_RIGHT);
    }
    return bits;
}

struct AxisSlot {
    PadAxis axis;
    int offset;
    const char* name;
};

// The axes of the joystick state record, in the order a plain pad's axes take them.
constexpr AxisSlot kAxisSlots[] = {
    {PadAxis::X, 0, "X Axis"},         {PadAxis::Y, 4, "Y Axis"},         {PadAxis::Z, 8, "Z Axis"},
    {PadAxis::RotX, 12, "X Rotation"}, {PadAxis::RotY, 16, "Y Rotation"}, {PadAxis::RotZ, 20, "Z Rotation"},
    {PadAxis::Slider, 24, "Slider"},   {PadAxis::Slider, 28, "Slider"},
};

// The sticks of a standard controller and the slots they take.
constexpr struct {
    SDL_GameControllerAxis axis;
    // An index into `kAxisSlots`, so the right stick takes slots 3 and 4 at offsets 12 and 16. The
    // place of an entry in this table is in turn its index in `m_axes`.
    int slot;
} kStandardAxes[] = {
    {SDL_CONTROLLER_AXIS_LEFTX, 0},
    {SDL_CONTROLLER_AXIS_LEFTY, 1},
    {SDL_CONTROLLER_AXIS_RIGHTX, 3},
    {SDL_CONTROLLER_AXIS_RIGHTY, 4},
};

}  // namespace

std::string_view InputResultName(std::int32_t result) {
    for (const ResultName& entry : kResultNames) {
        if (static_cast<std::int32_t>(entry.result) == result) return entry.name;
    }
    return "Unknown";
}

bool StartInput(std::string& error) {
    return sdl::StartControllers(error);
}

// Updates the key state first, so it already holds the new key when the devices see the event.
// Unlike the keyboard device, it takes repeats as well.
void FeedInput(const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
        const int virtualKey = KeyCodesOfUsage(event.key.keysym.scancode).virtualKey;
        if (virtualKey != 0) NoteKeyState(virtualKey, event.type == SDL_KEYDOWN);
    }
    // The list is walked directly, so no device may be created or destroyed from within a `Feed`.
    for (InputDevice* device : g_devices) device->Feed(event);
}

void EndInputPump() {
    for (InputDevice* device : g_devices) device->EndPump();
}

InputDevice::InputDevice() {
    g_devices.push_back(this);
}

InputDevice::~InputDevice() {
    std::erase(g_devices, this);
}

// Shrinking the buffer drops the newest records and keeps the oldest. With a size of 0 `Push`
// keeps nothing and `GetData` answers `NotBuffered`.
InputResult InputDevice::SetBufferSize(int records) {
    if (records < 0) return InputResult::InvalidParam;
    std::lock_guard guard(m_lock);
    m_capacity = records;
    while (static_cast<int>(m_records.size()) > m_capacity) m_records.pop_back();
    return InputResult::Ok;
}

// Only stores the flag. The mouse reads it in `OnAcquired`, so a change on an acquired device
// takes hold after `Unacquire` and a new `Acquire`.
void InputDevice::SetCooperation(Window*, bool exclusive) {
    m_exclusive = exclusive;
}

InputResult InputDevice::Acquire() {
    {
        std::lock_guard guard(m_lock);
        if (m_unplugged) return InputResult::Unplugged;
        if (m_acquired) return InputResult::Ok;
        m_acquired = true;
    }
    // Called after the lock is released, so the hook does not run under `m_lock`. Acquiring a
    // device twice returns above and does not call it again.
    OnAcquired(true);
    return InputResult::Ok;
}

void InputDevice::Unacquire() {
    {
        std::lock_guard guard(m_lock);
        if (!m_acquired) return;
        m_acquired = false;
        // Records not yet read are lost, so the next `Acquire` starts with an empty queue and no
        // overflow to report.
        m_records.clear();
        m_overflow = false;
    }
    OnAcquired(false);
}

bool InputDevice::IsAcquired() const {
    std::lock_guard guard(m_lock);
    return m_acquired;
}

// Reads no hardware, as the state comes in through `Feed`; it only reports the flags. Unplugged is
// tested first because `MarkUnplugged` also clears `m_acquired`, which would otherwise give
// `NotAcquired`.
InputResult InputDevice::Poll() {
    std::lock_guard guard(m_lock);
    if (m_unplugged) return InputResult::InputLost;
    return m_acquired ? InputResult::Ok : InputResult::NotAcquired;
}

// Moves the oldest records out, as many as fit in `out`; the rest wait for the next call.
// `BufferOverflow` still delivers records and is reported once. With a buffer of 8 and 10 pushes,
// a call with room for 5 answers `BufferOverflow` with 5 records, and the next answers `Ok` with
// 3.
InputResult InputDevice::GetData(std::span<InputRecord> out, int& count) {
    count = 0;
    std::lock_guard guard(m_lock);
    if (m_unplugged) return InputResult::InputLost;
    if (!m_acquired) return InputResult::NotAcquired;
    if (m_capacity == 0) return InputResult::NotBuffered;
    const std::size_t n = std::min(out.size(), m_records.size());
    std::copy_n(m_records.begin(), n, out.begin());
    m_records.erase(m_records.begin(), m_records.begin() + static_cast<std::ptrdiff_t>(n));
    count = static_cast<int>(n);
    const bool overflow = m_overflow;
    m_overflow = false;
    return overflow ? InputResult::BufferOverflow : InputResult::Ok;
}

void InputDevice::Push(InputRecord record) {
    std::lock_guard guard(m_lock);
    if (!m_acquired) return;
    if (static_cast<int>(m_records.size()) >= m_capacity) {
        // A full queue keeps its older records and loses the new one. The flag tells the next
        // `GetData` that there is a gap.
        m_overflow = true;
        return;
    }
    m_records.push_back(record);
}

// From here on `Acquire` answers `Unplugged`, and `Poll` and `GetData` answer `InputLost`,
// whatever was still queued.
void InputDevice::MarkUnplugged() {
    std::lock_guard guard(m_lock);
    m_unplugged = true;
    m_acquired = false;
    m_records.clear();
}

std::unique_ptr<KeyboardDevice> KeyboardDevice::Create() {
    if (!sdl::StartEvents()) return nullptr;
    return std::unique_ptr<KeyboardDevice>(new KeyboardDevice);
}

void KeyboardDevice::Feed(const SDL_Event& event) {
    // Keys still marked as down are released here, so none stays down while another window has the
    // keyboard. A key-up that arrives later for one of them changes nothing and is ignored.
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        ReleaseAll();
        return;
    }
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return;
    if (event.key.repeat != 0) return;
    const std::uint8_t code = KeyCodesOfUsage(event.key.keysym.scancode).inputCode;
    if (code == 0) return;
    const std::uint8_t down = event.type == SDL_KEYDOWN ? 1 : 0;
    if (m_down[code] == down) return;
    // Kept up to date even while not acquired, when `Push` drops the record. A key pressed before
    // `Acquire` and let go after it therefore gives only the release.
    m_down[code] = down;
    Push({code, down != 0 ? kPressed : 0});
}

void KeyboardDevice::ReleaseAll() {
    for (std::uint32_t code = 0; code < 256; ++code) {
        if (m_down[code] == 0) continue;
        m_down[code] = 0;
        Push({code, 0});
    }
}

std::unique_ptr<MouseDevice> MouseDevice::Create() {
    if (!sdl::StartEvents()) return nullptr;
    return std::unique_ptr<MouseDevice>(new MouseDevice);
}

MouseDevice::~MouseDevice() {
    // Takes back a request for relative mode that is still open when the device goes away while
    // acquired.
    if (m_relativeAsked) RequestRelativeMouse(false);
}

void MouseDevice::OnAcquired(bool acquired) {
    // Only an exclusive acquisition asks for relative mode. `m_relativeAsked` remembers the last
    // request, so each true is followed by one false and the same request is not made twice.
    const bool ask = acquired && m_exclusive;
    if (ask == m_relativeAsked) return;
    m_relativeAsked = ask;
    RequestRelativeMouse(ask);
}

void MouseDevice::Feed(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEMOTION:
            // Motion that `TakeWarpMotion` claims is left out of the sums.
            if (TakeWarpMotion(event.motion.windowID, event.motion.x, event.motion.y, event.motion.xrel,
                               event.motion.yrel))
                return;
            // Summed instead of queued, so a pump with many small moves takes one record per axis:
            // moves of 3, 4 and -2 become a single 5.
            m_pending[0] += event.motion.xrel;
            m_pending[1] += event.motion.yrel;
            return;
        case SDL_MOUSEWHEEL: {
            // A flipped wheel reports the opposite sign, so it is turned back: -1 on a flipped
            // wheel counts as +1 and adds 120.
            const int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            m_pending[2] += notches * 120;
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int index = MouseButtonIndex(event.button.button);
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            if (index < 0 || m_down[index] == down) return;
            // Queues the motion made before the click ahead of it. Otherwise the button record
            // would come first and the click would seem to happen at the old position.
            FlushMotion();
            m_down[index] = down;
            Push({kMouseButtonBase + static_cast<std::uint32_t>(index), down ? kPressed : 0});
            return;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return;
            FlushMotion();
            // Five is the number of buttons `MouseButtonIndex` knows.
            for (int i = 0; i < 5; ++i) {
                if (!m_down[i]) continue;
                m_down[i] = false;
                Push({kMouseButtonBase + static_cast<std::uint32_t>(i), 0});
            }
            return;
        default: return;
    }
}

void MouseDevice::EndPump() {
    FlushMotion();
}

// Queues one record for each axis whose sum is not zero; moves that cancel out leave none. The sum
// is reset even if `Push` drops the record, so motion of earlier pumps does not show up after
// `Acquire`. Negative sums travel as two's complement, -5 as 0xFFFFFFFB.
void MouseDevice::FlushMotion() {
    for (std::uint32_t axis = 0; axis < 3; ++axis) {
        if (m_pending[axis] == 0) continue;
        Push({axis * 4, static_cast<std::uint32_t>(m_pending[axis])});
        m_pending[axis] = 0;
    }
}

std::vector<PadInfo> ListPads() {
    std::vector<PadInfo> pads;
    std::string error;
    // A failed start gives an empty list, the same as no pads.
    if (!sdl::StartControllers(error)) return pads;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        const char* name = SDL_JoystickNameForIndex(i);
        pads.push_back({SDL_JoystickGetDeviceInstanceID(i),
                        SDL_IsGameController(i) ? kStandardPadName : (name != nullptr ? name : "Joystick")});
    }
    return pads;
}

std::unique_ptr<PadDevice> PadDevice::Open(std::int32_t instance) {
    std::string error;
    if (!sdl::StartControllers(error)) return nullptr;
    // SDL opens by index, and indices shift as pads come and go, so the lasting instance id is
    // looked up anew.
    int index = -1;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == instance) index = i;
    }
    if (index < 0) return nullptr;
    // The base constructor has already entered the pad in `g_devices`; returning null below
    // destroys it and takes it out again.
    std::unique_ptr<PadDevice> pad(new PadDevice);
    pad->m_instance = instance;
    if (SDL_IsGameController(index)) {
        pad->m_controller = SDL_GameControllerOpen(index);
        if (pad->m_controller == nullptr) return nullptr;
        pad->m_name = kStandardPadName;
        for (const auto& entry : kStandardAxes) {
            const AxisSlot& slot = kAxisSlots[entry.slot];
            pad->m_objects.push_back({slot.offset, PadObjectType::Axis, slot.axis, slot.name});
            // Pushed in the order of `kStandardAxes`, which `FeedController` relies on. The last
            // value is a placeholder until the end of this method.
            pad->m_axes.push_back({slot.offset, 0, 65535, SDL_GameControllerGetAxis(pad->m_controller, entry.axis), 0});
        }
        pad->m_objects.push_back({kPadHatBase, PadObjectType::Hat, PadAxis::None, "Hat Switch"});
        // Counts on SDL numbering the four cross buttons in a row, from up to right. Directions
        // already held go into `m_crossBits`, so the hat starts at its true angle.
        for (int b = SDL_CONTROLLER_BUTTON_DPAD_UP; b <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT; ++b) {
            if (SDL_GameControllerGetButton(pad->m_controller, static_cast<SDL_GameControllerButton>(b)) != 0) {
                pad->m_crossBits |= CrossBit(b);
            }
        }
        pad->m_hats.push_back({kPadHatBase, HatAngle(CrossToHat(pad->m_crossBits))});
        pad->m_buttons.assign(kStandardButtonCount, false);
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
            const int i = StandardButtonIndex(b);
            if (i < 0) continue;
            pad->m_buttons[static_cast<std::size_t>(i)] =
                SDL_GameControllerGetButton(pad->m_controller, static_cast<SDL_GameControllerButton>(b)) != 0;
        }
    } else {
        pad->m_joystick = SDL_JoystickOpen(index);
        if (pad->m_joystick == nullptr) return nullptr;
        const char* name = SDL_JoystickName(pad->m_joystick);
        pad->m_name = name != nullptr ? name : "Joystick";
        // Axes beyond the eight slots of the state record are left out; `MoveAxis` ignores their
        // events by the index check.
        const int axes = std::min(SDL_JoystickNumAxes(pad->m_joystick), static_cast<int>(std::size(kAxisSlots)));
        for (int a = 0; a < axes; ++a) {
            const AxisSlot& slot = kAxisSlots[a];
            pad->m_objects.push_back({slot.offset, PadObjectType::Axis, slot.axis, slot.name});
            pad->m_axes.push_back({slot.offset, 0, 65535, SDL_JoystickGetAxis(pad->m_joystick, a), 0});
        }
        // A fifth hat would take offset 48, which belongs to the first button.
        const int hats = std::min(SDL_JoystickNumHats(pad->m_joystick), 4);
        for (int h = 0; h < hats; ++h) {
            pad->m_objects.push_back({kPadHatBase + 4 * h, PadObjectType::Hat, PadAxis::None, "Hat Switch"});
            pad->m_hats.push_back({kPadHatBase + 4 * h, HatAngle(SDL_JoystickGetHat(pad->m_joystick, h))});
        }
        const int buttons = std::min(SDL_JoystickNumButtons(pad->m_joystick), 128);
        pad->m_buttons.assign(static_cast<std::size_t>(buttons), false);
        for (int b = 0; b < buttons; ++b)
            pad->m_buttons[static_cast<std::size_t>(b)] = SDL_JoystickGetButton(pad->m_joystick, b) != 0;
    }
    for (std::size_t b = 0; b < pad->m_buttons.size(); ++b) {
        pad->m_objects.push_back({kPadButtonBase + static_cast<int>(b), PadObjectType::Button, PadAxis::None,
                                  "Button " + std::to_string(b)});
    }
    // Records the starting position in scaled form, so the first event of an axis makes a record
    // only if its value differs.
    for (Axis& axis : pad->m_axes) axis.last = pad->Scaled(axis);
    return pad;
}

// At most one of the two handles is set. Both are null when `Open` gave up on a failed SDL open.
PadDevice::~PadDevice() {
    if (m_controller != nullptr) {
        SDL_GameControllerClose(m_controller);
    } else if (m_joystick != nullptr) {
        SDL_JoystickClose(m_joystick);
    }
}

std::optional<PadObject> PadDevice::GetObjectInfo(int offset) const {
    for (const PadObject& object : m_objects) {
        if (object.offset == offset) return object;
    }
    return std::nullopt;
}

InputResult PadDevice::SetRange(int offset, int minimum, int maximum) {
    if (minimum >= maximum) return InputResult::InvalidParam;
    for (Axis& axis : m_axes) {
        if (axis.offset != offset) continue;
        axis.minimum = minimum;
        axis.maximum = maximum;
        // Without this the next `MoveAxis` would compare a value of the new range with one of the
        // old. The change itself queues no record.
        axis.last = Scaled(axis);
        return InputResult::Ok;
    }
    return InputResult::ObjectNotFound;
}

InputResult PadDevice::SetDeadZone(int tenThousandths) {
    if (tenThousandths < 0 || tenThousandths > 10000) return InputResult::InvalidParam;
    m_deadZone = tenThousandths;
    for (Axis& axis : m_axes) axis.last = Scaled(axis);
    return InputResult::Ok;
}

// Maps the raw position to the range of the axis, with the dead zone cut from the middle and the
// rest stretched to full travel. With range 0 to 65535 and a dead zone of 2500, raw -16384 is
// -0.5, becomes -(0.5 - 0.25) / 0.75 = -1/3, and gives 21845.
std::uint32_t PadDevice::Scaled(const Axis& axis) const {
    // The raw range reaches one further below zero than above, so each side has its own divisor
    // and both ends arrive at exactly 1 in size.
    double n = axis.raw >= 0 ? axis.raw / 32767.0 : axis.raw / 32768.0;
    n = std::clamp(n, -1.0, 1.0);
    const double zone = m_deadZone / 10000.0;
    const double size = std::fabs(n);
    // A zone of 10000 makes `zone` 1.0; no size exceeds that, so the division by zero is not
    // reached.
    n = size <= zone ? 0.0 : std::copysign((size - zone) / (1.0 - zone), n);
    // Subtracting in double keeps a very wide range from overflowing `int`.
    const double value = axis.minimum + (n + 1.0) / 2.0 * (static_cast<double>(axis.maximum) - axis.minimum);
    // Goes through a signed integer because a negative double has no defined conversion to an
    // unsigned one. A value of -1000 becomes 0xFFFFFC18.
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::floor(value + 0.5)));
}

void PadDevice::MoveAxis(std::size_t index, int raw) {
    if (index >= m_axes.size()) return;
    Axis& axis = m_axes[index];
    axis.raw = raw;
    const std::uint32_t value = Scaled(axis);
    // Compared after scaling, so movement inside the dead zone queues nothing.
    if (value == axis.last) return;
    axis.last = value;
    Push({static_cast<std::uint32_t>(axis.offset), value});
}

void PadDevice::MoveHat(std::size_t index, int bits) {
    if (index >= m_hats.size()) return;
    Hat& hat = m_hats[index];
    const std::uint32_t angle = HatAngle(bits);
    if (angle == hat.last) return;
    hat.last = angle;
    Push({static_cast<std::uint32_t>(hat.offset), angle});
}

void PadDevice::PressButton(std::size_t index, bool down) {
    if (index >= m_buttons.size() || m_buttons[index] == down) return;
    m_buttons[index] = down;
    Push({static_cast<std::uint32_t>(kPadButtonBase) + static_cast<std::uint32_t>(index), down ? kPressed : 0});
}

// SDL reports a standard controller both as a controller and as a plain joystick. Each pad listens
// to one kind only, or every press would be handled twice.
void PadDevice::Feed(const SDL_Event& event) {
    if (m_controller != nullptr) {
        FeedController(event);
    } else {
        FeedJoystick(event);
    }
}

void PadDevice::FeedController(const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERAXISMOTION:
            if (event.caxis.which != m_instance) return;
            for (std::size_t i = 0; i < std::size(kStandardAxes); ++i) {
                if (kStandardAxes[i].axis == event.caxis.axis) MoveAxis(i, event.caxis.value);
            }
            return;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            if (event.cbutton.which != m_instance) return;
            const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
            if (const int bit = CrossBit(event.cbutton.button); bit != 0) {
                // Holds the buttons as pressed, opposite ones included; only the copy given to
                // `MoveHat` has them cancelled. With up and down held the hat is centred, and
                // letting go of down brings back up.
                m_crossBits = down ? (m_crossBits | bit) : (m_crossBits & ~bit);
                MoveHat(0, CrossToHat(m_crossBits));
                return;
            }
            const int index = StandardButtonIndex(event.cbutton.button);
            if (index >= 0) PressButton(static_cast<std::size_t>(index), down);
            return;
        }
        case SDL_CONTROLLERDEVICEREMOVED:
            if (event.cdevice.which == m_instance) MarkUnplugged();
            return;
        case SDL_JOYDEVICEREMOVED:
            // Removal may be announced by both events; marking the pad a second time changes
            // nothing.
            if (event.jdevice.which == m_instance) MarkUnplugged();
            return;
        default: return;
    }
}

void PadDevice::FeedJoystick(const SDL_Event& event) {
    switch (event.type) {
        case SDL_JOYAXISMOTION:
            // The pad's own axis, hat and button numbers serve as indices directly, because `Open`
            // filled the lists in that order.
            if (event.jaxis.which == m_instance) MoveAxis(event.jaxis.axis, event.jaxis.value);
            return;
        case SDL_JOYHATMOTION:
            if (event.jhat.which == m_instance) MoveHat(event.jhat.hat, event.jhat.value);
            return;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            if (event.jbutton.which == m_instance) PressButton(event.jbutton.button, event.type == SDL_JOYBUTTONDOWN);
            return;
        case SDL_JOYDEVICEREMOVED:
            if (event.jdevice.which == m_instance) MarkUnplugged();
            return;
        default: return;
    }
}

}  // namespace platform
