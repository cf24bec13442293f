/// Asynchronous whole-file loads, for sounds that are read in one piece while the game runs: from the
/// level package when it holds the name, else as a loose file in the pack directory ("common.pak" is
/// not searched).
///
/// At most six loads run at once; a worker thread reads them, and the caller asks again each frame
/// until the load is delivered or has failed. A delivered buffer belongs to the caller. A loose file that
/// a load opens is closed when the load ends, whichever way; the level package stays open. A name that
/// is absolute or climbs out of the pack directory through ".." is refused, as is a file that does not
/// deliver all its bytes. Main thread only.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

using AsyncFileBuffer = std::vector<std::byte>;

/// True with the buffer filled when the load has been delivered; true with no buffer while it is
/// pending or while every slot is busy (ask again); false when the file cannot be read (the slot is
/// free again).
bool AsyncFileLoad_Request(std::string_view name, std::optional<AsyncFileBuffer>& buffer);
/// Marks every load of that name as no longer wanted; its slot frees itself once the read has ended.
void AsyncFileLoad_Discard(std::string_view name);
/// Waits for every running read and frees every slot; what they read is dropped.
void AsyncFileLoad_WaitAll();
/// Runs on the worker thread before each read; tests hold reads back with it. Null for none.
using AsyncFileReadGate = void (*)();
void AsyncFileLoad_SetReadGate(AsyncFileReadGate gate);
/// Loads that hold a slot, pending, finished or discarded.
int AsyncFileLoad_BusySlots();
