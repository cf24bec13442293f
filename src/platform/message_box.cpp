/*
 * Routes a question to the installed box hook, or prints it to standard error when there is none.
 * Both hooks are plain globals without a lock. The signal handler's variant bypasses hooks and
 * stdio and goes through `WriteRaw` alone.
 */
#include "platform/message_box.h"

#include <unistd.h>
#include <cerrno>
#include <cstdio>

namespace platform {
namespace {

MessageBoxHook g_boxHook = nullptr;
MessagePumpHook g_pumpHook = nullptr;

// Uses only `write`, which a signal handler may call. A short write continues with the rest, an
// interrupted one is repeated, and any other failure drops the remaining text.
void WriteRaw(std::string_view text) noexcept {
    while (!text.empty()) {
        const ssize_t n = write(STDERR_FILENO, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

MessageBoxAnswer ShowMessageBox(const MessageBoxRequest& request) {
    if (g_pumpHook != nullptr) g_pumpHook();
    if (g_boxHook != nullptr) return g_boxHook(request);
    return MessageBoxToStandardError(request);
}

MessageBoxAnswer MessageBoxToStandardError(const MessageBoxRequest& request) {
    // A `string_view` need not end in a zero, hence the explicit length.
    std::fwrite(request.caption.data(), 1, request.caption.size(), stderr);
    std::fputs(": ", stderr);
    std::fwrite(request.text.data(), 1, request.text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    return MessageBoxAnswer::None;
}

void MessageBoxToStandardErrorSafe(std::string_view caption, std::string_view text) noexcept {
    WriteRaw(caption);
    WriteRaw(": ");
    WriteRaw(text);
    WriteRaw("\n");
}

void SetMessageBoxHook(MessageBoxHook hook) {
    g_boxHook = hook;
}

void SetMessagePumpHook(MessagePumpHook hook) {
    g_pumpHook = hook;
}

}  // namespace platform
