/*
 * Hands each text straight to one process-wide hook, and drops it while none is set.
 */
#include "platform/debug_output.h"

namespace platform {
namespace {

DebugOutputHook g_hook = nullptr;

}  // namespace

void WriteDebugOutput(std::string_view text) {
    if (g_hook != nullptr) g_hook(text);
}

void SetDebugOutputHook(DebugOutputHook hook) {
    g_hook = hook;
}

}  // namespace platform
