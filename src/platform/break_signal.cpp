#include "platform/break_signal.h"

#include <signal.h>
#include <csignal>

namespace platform {
namespace {

volatile std::sig_atomic_t g_breakRequested = 0;

void OnBreakSignal(int) {
    g_breakRequested = 1;
}

}  // namespace

void InstallBreakSignals() {
    struct sigaction action {};
    action.sa_handler = OnBreakSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted reads and writes resume; the main loop notices the flag at its next frame.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void RaiseBreak() {
    std::raise(SIGINT);
}

bool IsBreakRequested() {
    return g_breakRequested != 0;
}

}  // namespace platform
