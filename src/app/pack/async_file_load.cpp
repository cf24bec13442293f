/*
 * Hands whole-file reads to one worker thread and keeps the results in a small table of slots
 * until the caller asks again. A request first looks for a load of the same name and reports on
 * it; failing that, it opens the source, takes a free slot and posts the job. The slots belong to
 * the calling thread, while the worker touches just the shared read record, whose atomic state
 * tells when the buffer is ready.
 */
#include "app/pack/async_file_load.h"

#include <array>
#include <atomic>
#include <memory>
#include <string>

#include "app/pack/pack_file.h"
#include "platform/file.h"
#include "platform/worker.h"

namespace {

constexpr std::size_t kSlotCount = 6;

enum class ReadState { Pending, Done, Failed };

std::atomic<AsyncFileReadGate> readGate{nullptr};

/// What the worker fills; the slot and the worker's job share it, so a discarded slot can be reused
/// only once the job has let go.
struct AsyncRead {
    // Open just for a loose file; `file` then points at this member, so the record must stay at
    // one address. For a level package, `file` points at the pack's own open file.
    platform::File ownFile;
    const platform::File* file = nullptr;
    std::uint64_t offset = 0;
    AsyncFileBuffer buffer;
    std::atomic<ReadState> state{ReadState::Pending};

    void Run() {
        if (const AsyncFileReadGate gate = readGate.load()) gate();
        const auto got = file->ReadAt(static_cast<std::int64_t>(offset), buffer);
        // Closing comes before the state change, so whoever sees Done or Failed finds the loose
        // file closed. A read shorter than the buffer counts as failed. The release store pairs
        // with the acquire load in the request, which makes the bytes visible there.
        ownFile.Close();
        state.store(!got.error && got.value == buffer.size() ? ReadState::Done : ReadState::Failed,
                    std::memory_order_release);
    }
};

struct Slot {
    std::string name;  // empty: free
    std::shared_ptr<AsyncRead> read;
    bool discard = false;

    bool IsFree() const { return name.empty(); }
    void Free() {
        name.clear();
        read.reset();
        discard = false;
    }
};

struct AsyncState {
    std::array<Slot, kSlotCount> slots;
    // Declared last, so that it ends before the slots it writes into.
    platform::Worker worker;
};

AsyncState& State() {
    static AsyncState state;
    return state;
}

/// Whether the name, joined to the pack directory, stays inside it.
bool StaysInside(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    // Depth below the pack directory, which may return to zero but not pass it: "a/../b" goes 1,
    // 0, 1 and is accepted, "a/../../b" goes 1, 0, -1 and is refused.
    int depth = 0;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (part == "..") {
            if (--depth < 0) return false;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return true;
}

std::shared_ptr<AsyncRead> Prepare(std::string_view name) {
    auto read = std::make_shared<AsyncRead>();
    const PackFileRec* level = PackFile_GetLevelPack();
    if (level != nullptr) {
        if (const auto span = PackFile_GetLevelIndex().Find(name)) {
            read->file = &level->file;
            read->offset = span->offset;
            read->buffer.resize(span->size);
            return read;
        }
    }
    if (!StaysInside(name)) return nullptr;
    if (read->ownFile.Open(PackFile_GetPackDir() + std::string(name), platform::OpenMode::Read)) return nullptr;
    const auto size = read->ownFile.GetSize();
    if (size.error) return nullptr;
    read->file = &read->ownFile;
    read->buffer.resize(static_cast<std::size_t>(size.value));
    return read;
}

}  // namespace

bool AsyncFileLoad_Request(std::string_view name, std::optional<AsyncFileBuffer>& buffer) {
    buffer.reset();
    AsyncState& state = State();
    Slot* free = nullptr;
    for (Slot& slot : state.slots) {
        if (slot.IsFree()) {
            if (free == nullptr) free = &slot;
            continue;
        }
        const ReadState now = slot.read->state.load(std::memory_order_acquire);
        // A discarded slot is freed here once its read has ended and never matches by name, so a
        // new request for that name starts a fresh load.
        if (slot.discard) {
            if (now == ReadState::Pending) continue;
            slot.Free();
            if (free == nullptr) free = &slot;
            continue;
        }
        if (slot.name != name) continue;
        if (now == ReadState::Pending) return true;
        const bool done = now == ReadState::Done;
        if (done) buffer = std::move(slot.read->buffer);
        slot.Free();
        return done;
    }
    // Reached when no wanted load of this name holds a slot, so one name is not loaded twice at
    // once.
    if (free == nullptr) return true;
    std::shared_ptr<AsyncRead> read = Prepare(name);
    if (read == nullptr) return false;
    free->name = std::string(name);
    free->read = read;
    if (!state.worker.Post([read] { read->Run(); })) {
        free->Free();
        return false;
    }
    return true;
}

void AsyncFileLoad_Discard(std::string_view name) {
    for (Slot& slot : State().slots) {
        if (!slot.IsFree() && slot.name == name) slot.discard = true;
    }
}

void AsyncFileLoad_WaitAll() {
    AsyncState& state = State();
    // Queued and running jobs read from the level package's file, so the drain must end before a
    // caller closes the packs.
    state.worker.Drain();
    for (Slot& slot : state.slots) slot.Free();
}

void AsyncFileLoad_SetReadGate(AsyncFileReadGate gate) {
    readGate.store(gate);
}

int AsyncFileLoad_BusySlots() {
    int busy = 0;
    for (const Slot& slot : State().slots) busy += slot.IsFree() ? 0 : 1;
    return busy;
}
