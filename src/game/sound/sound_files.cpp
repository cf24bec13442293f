/*
 * Feeds sound data to the audio layer in two ways: whole files decoded into images that are shared
 * by name, and resource streams read piece by piece as numbered virtual files. For a stream,
 * `SoundFile_RegisterStream` puts it in the table and hands out a name; the audio layer then opens
 * that name, reads and seeks through the callbacks, and closing erases the entry. Every access to
 * the table takes its lock, since the callbacks run on the streaming thread too. The image cache
 * holds plain pointers, so a dying image has to take itself out through `SoundImage_Forget`.
 */
#include "game/sound/sound_files.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "comp/core/res_mgr.h"
#include "game/base/ports.h"
#include "game/base/singletons.h"
#include "game/sound/sound_driver.h"
#include "platform/audio/memory.h"
#include "platform/audio/stream.h"
#include "util/base/msg.h"
#include "util/stream/stream.h"

namespace sound {

namespace {

/// One virtual file: a resource stream, or a block of memory with its own position.
struct VirtualFile {
    // When set, the stream keeps its own position and size, and the three fields below are not
    // consulted for reading.
    v3d_CUtilPtr<v3d_CUtilStream> stream;
    const std::uint8_t* memory = nullptr;
    std::int64_t position = 0;
    std::int64_t size = 0;
};

/// The virtual files, under the sound lock.
struct SoundFiles {
    std::recursive_mutex lock;
    std::map<std::uint32_t, VirtualFile> table;
    // Starts at 1, so 0, which `OpenFile` gets from a name without leading digits, belongs to no
    // registered stream.
    std::uint32_t nextNumber = 1;
};

/// The virtual files of the run, a singleton released with the drivers. The file functions that the
/// streaming thread calls share the record, so the thread never reaches a singleton, and a stream
/// still open at the release goes on reading the record it was opened on.
struct SoundFilesRecord {
    std::shared_ptr<SoundFiles> files = std::make_shared<SoundFiles>();
};

SoundFiles& Files() {
    return *base::GameValue<SoundFilesRecord, base::GameRelease::Drivers>().files;
}

/// The decoded images by name; they do not stay alive for it.
struct ImageCache {
    // The pointers own nothing. `std::less<>` lets a lookup use a string view without building a
    // string.
    std::map<std::string, SoundImage*, std::less<>> images;
};

/// The entry of a number; a number that is not in the table gets an empty one.
VirtualFile& Entry(SoundFiles& files, std::uint32_t number) {
    // `operator[]` inserts what it does not find, so a lookup changes the table and needs the lock
    // held; the new entry stays until it is closed.
    return files.table[number];
}

std::intptr_t OpenFile(SoundFiles& files, const std::string& name) {
    std::uint32_t number = 0;
    // Parsing stops at the first character that is no digit: "12.wav" gives 12, and the extension
    // plays no part in finding the file.
    std::from_chars(name.data(), name.data() + name.size(), number);
    std::lock_guard lock(files.lock);
    Entry(files, number);
    return std::intptr_t(number);
}

void CloseFile(SoundFiles& files, std::intptr_t number) {
    std::lock_guard lock(files.lock);
    // Erasing the entry drops the table's hold on the stream; a number that is not there changes
    // nothing.
    files.table.erase(std::uint32_t(number));
}

std::int64_t SeekFile(SoundFiles& files, std::intptr_t number, std::int64_t offset, int whence) {
    std::lock_guard lock(files.lock);
    VirtualFile& file = Entry(files, std::uint32_t(number));
    try {
        if (file.stream) {
            const std::int64_t size = file.stream->GetSize();
            const std::int64_t base = whence == 1 ? file.stream->GetPos() : whence == 2 ? size : 0;
            // The target is kept within the file: with 1000 bytes, offset -100 from the end
            // (whence 2) lands on 900, and offset 50 from the end stays at 1000.
            file.stream->SetPos(std::clamp<std::int64_t>(base + offset, 0, size));
            return file.stream->GetPos();
        }
    } catch (const v3d_CUtilMsg&) {
        return -1;
    }
    const std::int64_t base = whence == 1 ? file.position : whence == 2 ? file.size : 0;
    file.position = std::clamp<std::int64_t>(base + offset, 0, file.size);
    return file.position;
}

std::size_t ReadFile(SoundFiles& files, std::intptr_t number, void* buffer, std::size_t count) {
    std::lock_guard lock(files.lock);
    VirtualFile& file = Entry(files, std::uint32_t(number));
    // `ReadPartial` counts in int, so one call asks for at most 2^30 bytes; a larger request comes
    // back short.
    const int wanted = int(std::min<std::size_t>(count, 1 << 30));
    if (file.stream) {
        try {
            return std::size_t(std::max(file.stream->ReadPartial(wanted, buffer), 0));
        } catch (const v3d_CUtilMsg&) {
            return 0;  // a damaged stream ends here; the sound plays as far as it went
        }
    }
    // What is left bounds the read. An empty entry has size 0, so n is 0 and its null memory
    // pointer is never touched.
    const auto n = std::size_t(std::clamp<std::int64_t>(file.size - file.position, 0, wanted));
    if (n > 0) std::memcpy(buffer, file.memory + file.position, n);
    file.position += std::int64_t(n);
    return n;
}

/// The four file functions over the live record, each holding it.
platform::audio::FileFunctions FileFunctionsOf(const std::shared_ptr<SoundFiles>& files) {
    return {[files](const std::string& name) { return OpenFile(*files, name); },
            [files](std::intptr_t number, void* buffer, std::size_t count) {
                return ReadFile(*files, number, buffer, count);
            },
            [files](std::intptr_t number, std::int64_t offset, int whence) {
                return SeekFile(*files, number, offset, whence);
            },
            [files](std::intptr_t number) { CloseFile(*files, number); }};
}

v3d_CUtilPtr<v3d_CUtilStream> OpenResource(v3d_CDrvResMgr* resources, const v3d_CUtilStr& name) {
    v3d_CUtilPtr<v3d_CUtilStream> stream;
    if (resources == nullptr || name.IsEmpty()) return stream;
    bool final = true;
    resources->GetResource(stream, final, nullptr, v3d_CUtilStr("sound"), name, false,
                           v3d_DrvResGenerosity::AllowMissing);
    return stream;
}

/// The whole stream in a block of the sound layer; null when it is empty or does not read.
void* ReadWhole(v3d_CUtilStream& stream, std::size_t& size) {
    size = 0;
    try {
        const std::int64_t total = stream.GetSize();
        if (total <= 0 || total > (std::int64_t(1) << 31)) return nullptr;
        void* block = platform::audio::AllocateBlock(std::size_t(total));
        if (block == nullptr) return nullptr;
        std::size_t got = 0;
        // `ReadPartial` may deliver less than asked for, so the loop goes on until the block is
        // full or nothing more comes.
        while (got < std::size_t(total)) {
            const int n = stream.ReadPartial(int(std::size_t(total) - got), static_cast<std::uint8_t*>(block) + got);
            if (n <= 0) break;
            got += std::size_t(n);
        }
        // The size is what was really read: a stream that announces 1000 bytes and ends after 600
        // gives size 600.
        size = got;
        return block;
    } catch (const v3d_CUtilMsg&) {
        return nullptr;
    }
}

v3d_CUtilPtr<SoundImage> Cache(const v3d_CUtilStr& name, void* block, std::size_t size) {
    v3d_CUtilPtr<SoundImage> image = SoundImage::Decode(block, size, name);
    // Only the returned pointer holds the image. An earlier image of this name loses its place in
    // the cache but lives on for those who hold it.
    base::GameValue<ImageCache>().images[std::string(name.View())] = image.Get();
    return image;
}

}  // namespace

std::recursive_mutex& SoundLock() {
    return Files().lock;
}

void SoundImage_Forget(const SoundImage* image) {
    // An image can outlive the cache; with no cache there is nothing to take out.
    ImageCache* cache = base::FindGameValue<ImageCache>();
    if (cache == nullptr) return;
    auto& images = cache->images;
    const auto found = images.find(image->GetName().View());
    // The pointer is compared as well as the name: when a newer image has taken the name over, the
    // old one's death must leave that entry alone.
    if (found != images.end() && found->second == image) images.erase(found);
}

v3d_CUtilPtr<SoundImage> SoundImage_Get(v3d_CDrvResMgr* resources, const v3d_CUtilStr& name) {
    if (GetSoundEngState().primary == nullptr || name.IsEmpty()) return nullptr;
    if (SoundImage* cached = SoundImage_FindCached(name)) return v3d_CUtilPtr<SoundImage>(cached);
    v3d_CUtilPtr<v3d_CUtilStream> stream = OpenResource(resources, name);
    if (!stream) return nullptr;
    std::size_t size = 0;
    void* block = ReadWhole(*stream, size);
    return Cache(name, block, size);
}

v3d_CUtilPtr<SoundImage> SoundImage_FromMemory(const v3d_CUtilStr& name, std::span<const std::uint8_t> bytes) {
    if (GetSoundEngState().primary == nullptr) return nullptr;
    void* block = platform::audio::AllocateBlock(bytes.size());
    if (block == nullptr) return nullptr;
    // The bytes are copied into a block of the sound layer, so the caller may drop its own buffer
    // afterwards.
    std::memcpy(block, bytes.data(), bytes.size());
    return Cache(name, block, bytes.size());
}

SoundImage* SoundImage_FindCached(const v3d_CUtilStr& name) {
    const ImageCache* cache = base::FindGameValue<ImageCache>();
    if (cache == nullptr) return nullptr;
    const auto found = cache->images.find(name.View());
    return found == cache->images.end() ? nullptr : found->second;
}

bool SoundFile_RegisterStream(v3d_CDrvResMgr* resources, const v3d_CUtilStr& name, v3d_CUtilStr& virtualName) {
    v3d_CUtilPtr<v3d_CUtilStream> stream = OpenResource(resources, name);
    if (!stream) return false;
    const std::shared_ptr<SoundFiles> files = base::GameValue<SoundFilesRecord, base::GameRelease::Drivers>().files;
    std::uint32_t number = 0;
    {
        std::lock_guard lock(files->lock);
        number = files->nextNumber++;
        // The table's own reference keeps the stream open after this function returns, until the
        // sound layer closes the number.
        Entry(*files, number).stream = stream;
    }
    char head[4] = {};
    bool riff = false;
    try {
        // These four bytes are read outside the lock, which works because nobody else has been
        // given the number yet. The rewind that follows is needed so that playback starts with the
        // header. If the read throws, `riff` stays false and the name ends in ".mp3".
        riff = stream->ReadPartial(4, head) == 4 && std::memcmp(head, "RIFF", 4) == 0;
        stream->SetPos(0);
    } catch (const v3d_CUtilMsg&) {
    }
    virtualName = v3d_CUtilStr((std::to_string(number) + (riff ? ".wav" : ".mp3")).c_str());
    // Installed anew at each registration, so the callbacks refer to the record that holds this
    // stream, even after an earlier record was released.
    platform::audio::SetFileFunctions(FileFunctionsOf(files));
    return true;
}

int SoundFile_OpenCount() {
    SoundFiles& files = Files();
    std::lock_guard lock(files.lock);
    return int(files.table.size());
}

void SoundFile_Reset() {
    SoundFiles& files = Files();
    std::lock_guard lock(files.lock);
    // Files the sound layer still has open lose their streams here; their numbers read as empty
    // until they are given out again.
    files.table.clear();
    files.nextNumber = 1;
    if (ImageCache* cache = base::FindGameValue<ImageCache>()) cache->images.clear();
}

SoundFileLoadPort::Result SoundFile_LoadImage(const v3d_CUtilStr& name, v3d_CUtilPtr<SoundImage>& image) {
    std::vector<std::byte> bytes;
    // Only Loaded touches `image`; on Pending or Missing the caller's pointer stays as it was.
    // Even after Loaded it can be null, when there is no primary driver.
    const SoundFileLoadPort::Result result = base::GamePort<SoundFileLoadPort>::Get().Request(name.View(), bytes);
    if (result == SoundFileLoadPort::Result::Loaded)
        image = SoundImage_FromMemory(name, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    return result;
}

void SoundFile_DiscardLoad(const v3d_CUtilStr& name) {
    base::GamePort<SoundFileLoadPort>::Get().Discard(name.View());
}

}  // namespace sound
