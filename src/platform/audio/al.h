// The OpenAL declarations that the audio layer's sources share, and the one place where calls into
// OpenAL are counted. Private to the layer: nothing outside src/platform/audio includes it.
#pragma once

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx-presets.h>
#include <AL/efx.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace platform::audio::detail {

std::atomic<std::uint64_t>& CallCounter();

/// Every call that sends something to OpenAL (a parameter, data, a playback command) goes through
/// here, so that tests and benchmarks can count them.
template <class Function, class... Args>
auto Al(Function function, Args... args) {
    CallCounter().fetch_add(1, std::memory_order_relaxed);
    return function(args...);
}

/// A question to OpenAL (a state, an offset, an error): it changes nothing and is not counted.
template <class Function, class... Args>
auto AlQuery(Function function, Args... args) {
    return function(args...);
}

/// The layer's own lock: it guards the output, the drivers, every sample and stream record. It is a leaf
/// lock: nothing that can take another lock (a file callback, a user's function) runs while it is held.
std::mutex& LayerMutex();

/// True while a context is current; false without a device or while a vanished device is being reopened.
bool ContextLive();

}  // namespace platform::audio::detail
