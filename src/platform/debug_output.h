/// The debugger's text channel. This system has none, so by default a line goes nowhere; a test or a
/// tool may install a hook that receives every line. A null hook restores the default.
#pragma once

#include <string_view>

namespace platform {

using DebugOutputHook = void (*)(std::string_view text);

void WriteDebugOutput(std::string_view text);
void SetDebugOutputHook(DebugOutputHook hook);

}  // namespace platform
