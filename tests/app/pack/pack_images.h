// Pack images for the pack tests: written by the pack writer from named texts, read back in memory.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/pack/pack_index.h"
#include "pack_writer.h"

namespace {

using PackContents = std::map<std::string, std::string>;

inline std::vector<std::uint8_t> PackOf(const PackContents& files) {
    PackWriter writer;
    for (const auto& [name, text] : files) writer.Add(name, std::vector<std::uint8_t>(text.begin(), text.end()));
    PackImage image = writer.Build();
    EXPECT_EQ(image.error, "");
    return std::move(image.bytes);
}

/// Reads from the image; bytes beyond its end are not there.
inline PackReadFn ReaderOf(std::span<const std::uint8_t> image) {
    return [image](std::uint64_t offset, std::span<std::uint8_t> into) {
        if (offset > image.size() || image.size() - offset < into.size()) return false;
        std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(offset), into.size(), into.begin());
        return true;
    };
}

inline PackIndex IndexOf(std::span<const std::uint8_t> image) {
    PackIndex index;
    EXPECT_EQ(index.Load(ReaderOf(image), image.size()), PackIndexFault::None);
    return index;
}

/// The resource's bytes in the image.
inline std::string TextAt(std::span<const std::uint8_t> image, PackSpan span) {
    return {image.begin() + span.offset, image.begin() + span.offset + span.size};
}

}  // namespace
