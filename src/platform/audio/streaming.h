// The streaming thread's side of the layer, as the other sources of the layer see it. Private.
#pragma once

#include <cstdint>

#include "platform/audio/record.h"

namespace platform::audio::detail {

void StartStreaming();
/// Ends the thread and frees every stream.
void StopStreaming();
void CloseStreamsOf(Driver* driver);

// The sample calls of a stream's sample, which take the layer's lock themselves.
int StreamSampleStatus(Sample& sample);
void SetStreamSampleLoopCount(Sample& sample, int count);
int StreamSampleLoopCount(Sample& sample);
void SetStreamSamplePosition(Sample& sample, std::uint32_t bytes);
std::uint32_t StreamSamplePosition(Sample& sample);

// Called with the layer's lock held, when the context goes and comes back.
void LeaveStreamContext(Sample& sample);
void EnterStreamContext(Sample& sample);

}  // namespace platform::audio::detail
