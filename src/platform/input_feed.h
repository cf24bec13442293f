/// The road from the window system's events to the buffered input devices, internal to src/platform:
/// the message pump hands every event it takes to `FeedInput` and calls `EndInputPump` after each
/// pass, which writes out the mouse motion gathered during the pass. Main thread only.
#pragma once

union SDL_Event;

namespace platform {

void FeedInput(const SDL_Event& event);
void EndInputPump();

}  // namespace platform
