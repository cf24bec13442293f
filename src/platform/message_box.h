/// Asking the user through a modal box, where there is a screen to show one.
///
/// The foundation cannot show a window itself, so the box is a process-wide hook that the window layer
/// fills, together with a pump hook that handles the window messages pending before the box opens.
/// Without a box hook the question goes to standard error and is answered `None` at once, so that a
/// program without a display never blocks. A null hook restores that behaviour.
#pragma once

#include <string_view>

namespace platform {

enum class MessageBoxIcon { Information, Error };
enum class MessageBoxButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageBoxAnswer { None, Ok, Cancel, Yes, No };

struct MessageBoxRequest {
    std::string_view caption;
    std::string_view text;
    MessageBoxIcon icon = MessageBoxIcon::Information;
    MessageBoxButtons buttons = MessageBoxButtons::Ok;
};

using MessageBoxHook = MessageBoxAnswer (*)(const MessageBoxRequest& request);
using MessagePumpHook = void (*)();

/// Runs the pump hook, then asks the box hook (or standard error).
MessageBoxAnswer ShowMessageBox(const MessageBoxRequest& request);
/// What `ShowMessageBox` does without a box hook: writes "caption: text" as one line to standard error.
MessageBoxAnswer MessageBoxToStandardError(const MessageBoxRequest& request);
/// The same line, written straight to the descriptor with no buffer and no lock, for a signal handler.
void MessageBoxToStandardErrorSafe(std::string_view caption, std::string_view text) noexcept;

void SetMessageBoxHook(MessageBoxHook hook);
void SetMessagePumpHook(MessagePumpHook hook);

}  // namespace platform
