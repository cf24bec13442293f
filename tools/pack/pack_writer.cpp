/*
 * Turns a set of named byte strings into one pack image: a header, a table of trie nodes, a blob
 * of labels, then the files' bytes. Build codes and sorts the names, and TrieBuilder splits the
 * sorted range recursively into child slots, noting which node ends which file. The size of the
 * index is known only once the trie is complete, so data offsets are filled into the nodes
 * afterwards. Storage order is worked out apart from the trie's order, and both the offsets and
 * the appended bytes follow it.
 */
#include "pack_writer.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <span>

#include "app/pack/pack_format.h"

namespace {

/// The child base of a node without children: any code leads beyond the last node.
constexpr std::int32_t kNoChildren = std::numeric_limits<std::int32_t>::max() - (kPackCodeCount - 1);

struct CodedName {
    std::vector<std::uint8_t> codes;  // without the terminating 0
    std::size_t file = 0;
};

/// The trie of sorted, distinct coded names: its nodes, its label blob and which node holds which file.
class TrieBuilder {
public:
    // Nodes are remembered by index, since the node vector grows and may move while the trie is
    // built.
    struct Leaf {
        std::size_t node;
        std::size_t file;
    };

    explicit TrieBuilder(std::span<const CodedName> names) : m_names(names), m_nodes(kPackCodeCount) {
        m_blob.push_back(0);  // every empty label points here
        AddChildren(0, 0, names.size(), 0);
    }

    std::vector<PackNode>& Nodes() { return m_nodes; }
    const std::vector<std::uint8_t>& Blob() const { return m_blob; }
    const std::vector<Leaf>& Leaves() const { return m_leaves; }

private:
    // Past its end a name reads as 0, so a name that is the beginning of a longer one gets slot 0
    // among the children, beside the slot of the longer one's next code.
    std::uint8_t CodeAt(std::size_t name, std::size_t position) const {
        const auto& codes = m_names[name].codes;
        return position < codes.size() ? codes[position] : 0;
    }

    // Copies the codes [from, to) of the name with a closing 0 and answers their offset in the
    // blob. An empty range adds nothing and shares offset 0.
    std::uint32_t AddLabel(std::size_t name, std::size_t from, std::size_t to) {
        if (from >= to) return 0;
        const auto offset = static_cast<std::uint32_t>(m_blob.size());
        const auto& codes = m_names[name].codes;
        m_blob.insert(m_blob.end(), codes.begin() + static_cast<std::ptrdiff_t>(from),
                      codes.begin() + static_cast<std::ptrdiff_t>(to));
        m_blob.push_back(0);
        return offset;
    }

    /// Fills the slots from base on for the sorted names [first, last), which agree on every position
    /// before p.
    void AddChildren(std::size_t base, std::size_t first, std::size_t last, std::size_t p) {
        // Sorting puts names with the same code at p next to each other, so each pass takes one
        // run [i, j) and fills one slot; i moves on at the end of the loop.
        for (std::size_t i = first; i < last;) {
            const std::uint8_t code = CodeAt(i, p);
            std::size_t j = i + 1;
            while (j < last && CodeAt(j, p) == code) ++j;
            const std::size_t slot = base + code;
            const std::size_t length = m_names[i].codes.size();
            if (code == 0) {
                m_nodes[slot] = {0, 0, kNoChildren, static_cast<std::int32_t>(p), 0};
                m_leaves.push_back({slot, m_names[i].file});
            } else if (j - i == 1) {
                // The key runs to the end of the name and one past it, so the node holds the resource.
                m_nodes[slot] = {0, 0, kNoChildren, static_cast<std::int32_t>(length), AddLabel(i, p + 1, length)};
                m_leaves.push_back({slot, m_names[i].file});
            } else {
                // Sorted names agree at a position when the first and the last of them do.
                std::size_t end = p + 1;
                while (CodeAt(i, end) != 0 && CodeAt(i, end) == CodeAt(j - 1, end)) ++end;
                // For the codes 5 6 7 and 5 6 8 at p = 0, end stops at 2: the node gets position 1
                // and the label 6, and the call below splits 7 from 8 at position 2. The base is
                // taken before the resize, so the new slots start right there.
                const std::size_t children = m_nodes.size();
                m_nodes.resize(children + kPackCodeCount);
                m_nodes[slot] = {0, 0, static_cast<std::int32_t>(children), static_cast<std::int32_t>(end - 1),
                                 AddLabel(i, p + 1, end)};
                AddChildren(children, i, j, end);
            }
            i = j;
        }
    }

    // A view only: the names must outlive the builder and stay unchanged while it runs.
    std::span<const CodedName> m_names;
    std::vector<PackNode> m_nodes;
    std::vector<std::uint8_t> m_blob;
    std::vector<Leaf> m_leaves;
};

void Put(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    PackFile_PutU32(std::span(out).subspan(at).first<4>(), value);
}

std::string Quoted(const std::string& name) {
    return "\"" + name + "\"";
}

}  // namespace

std::vector<std::size_t> PackWriter::StorageOrder() const {
    std::vector<std::size_t> sorted(m_files.size());
    for (std::size_t f = 0; f < sorted.size(); ++f) sorted[f] = f;
    std::sort(sorted.begin(), sorted.end(),
              [&](std::size_t a, std::size_t b) { return m_files[a].name < m_files[b].name; });
    // A voice line's lip track is read together with the line, from the line's end on.
    std::map<std::string, std::size_t> lipOf;
    for (std::size_t f : sorted) {
        const std::string& name = m_files[f].name;
        if (name.size() > 4 && name.ends_with(".lip")) lipOf.emplace(name.substr(0, name.size() - 4), f);
    }
    // For each lip track, the voice line it follows. Voice lines are visited in name order, so
    // with both X.mp3 and X.wav the .mp3 claims the track and the .wav stands alone.
    std::vector<std::size_t> voiceOfLip(m_files.size(), kNoFile);
    for (std::size_t f : sorted) {
        const std::string& name = m_files[f].name;
        if (!name.ends_with(".mp3") && !name.ends_with(".wav")) continue;
        const auto lip = lipOf.find(name.substr(0, name.size() - 4));
        if (lip != lipOf.end() && voiceOfLip[lip->second] == kNoFile) voiceOfLip[lip->second] = f;
    }
    std::vector<std::size_t> order;
    order.reserve(sorted.size());
    // a.lip, a.mp3, a.wav and b.lip come out as a.mp3, a.lip, a.wav, b.lip: a claimed track is
    // skipped at its own place, and one without a voice line keeps it.
    for (std::size_t f : sorted) {
        if (voiceOfLip[f] != kNoFile) continue;
        order.push_back(f);
        // For a name shorter than four bytes the subtraction wraps round and substr takes the
        // whole name; the comparison with f then still rejects a track that this file did not
        // claim.
        const auto lip = lipOf.find(m_files[f].name.substr(0, m_files[f].name.size() - 4));
        if (lip != lipOf.end() && voiceOfLip[lip->second] == f) order.push_back(lip->second);
    }
    return order;
}

void PackWriter::Add(std::string name, std::vector<std::uint8_t> bytes) {
    m_files.push_back({std::move(name), std::move(bytes)});
}

PackImage PackWriter::Build() const {
    std::vector<CodedName> names(m_files.size());
    for (std::size_t f = 0; f < m_files.size(); ++f) {
        if (m_files[f].name.empty()) return {{}, "a resource has an empty name"};
        names[f].file = f;
        for (char byte : m_files[f].name) names[f].codes.push_back(PackFile_ClassCode(byte));
    }
    // Equal codes fall back to the raw names, so the message about a clash does not depend on the
    // order in which files were added.
    std::sort(names.begin(), names.end(), [&](const CodedName& a, const CodedName& b) {
        return a.codes != b.codes ? a.codes < b.codes : m_files[a.file].name < m_files[b.file].name;
    });
    for (std::size_t i = 1; i < names.size(); ++i) {
        if (names[i].codes == names[i - 1].codes) {
            return {{},
                    "the names " + Quoted(m_files[names[i - 1].file].name) + " and " +
                        Quoted(m_files[names[i].file].name) + " are the same name in a pack"};
        }
    }

    TrieBuilder trie(names);
    const std::uint64_t indexEnd = kPackHeaderSize + kPackNodeSize * trie.Nodes().size() + trie.Blob().size();
    std::uint64_t total = indexEnd;
    for (const File& file : m_files) total += file.bytes.size();
    // Checked in 64 bits before any offset is narrowed to 32, so the casts below cannot lose bits.
    if (total > std::numeric_limits<std::uint32_t>::max()) return {{}, "the pack would be larger than 4 GiB"};

    const std::vector<std::size_t> order = StorageOrder();
    std::vector<std::uint32_t> offsets(m_files.size());
    std::uint64_t at = indexEnd;
    for (std::size_t f : order) {
        offsets[f] = static_cast<std::uint32_t>(at);
        at += m_files[f].bytes.size();
    }
    for (const auto& leaf : trie.Leaves()) {
        trie.Nodes()[leaf.node].dataOffset = offsets[leaf.file];
        trie.Nodes()[leaf.node].dataSize = static_cast<std::uint32_t>(m_files[leaf.file].bytes.size());
    }

    PackImage image;
    std::vector<std::uint8_t>& out = image.bytes;
    out.resize(static_cast<std::size_t>(indexEnd));
    std::copy(kPackMagic.begin(), kPackMagic.end(), out.begin());
    Put(out, 12, static_cast<std::uint32_t>(trie.Nodes().size()));
    Put(out, 16, 0);
    Put(out, 20, static_cast<std::uint32_t>(trie.Blob().size()));
    for (std::size_t n = 0; n < trie.Nodes().size(); ++n) {
        PackFile_EncodeNode(std::span(out).subspan(kPackHeaderSize + kPackNodeSize * n).first<kPackNodeSize>(),
                            trie.Nodes()[n]);
    }
    std::copy(trie.Blob().begin(), trie.Blob().end(),
              out.begin() + static_cast<std::ptrdiff_t>(kPackHeaderSize + kPackNodeSize * trie.Nodes().size()));
    out.reserve(static_cast<std::size_t>(total));
    // Must run in the same order as the loop that gave out the offsets, or the nodes would point
    // at other files' bytes.
    for (std::size_t f : order) out.insert(out.end(), m_files[f].bytes.begin(), m_files[f].bytes.end());
    return image;
}

std::string PackWriter_WriteFolder(const std::filesystem::path& folder, const std::filesystem::path& out) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::is_directory(folder, error)) return "\"" + folder.string() + "\" is not a folder";
    const fs::path outAbsolute = fs::weakly_canonical(out, error);
    PackWriter writer;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        // A pack left inside the folder by an earlier run would otherwise be packed into the new
        // one.
        if (fs::weakly_canonical(it->path(), error) == outAbsolute) continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) return "cannot read \"" + it->path().string() + "\"";
        writer.Add(it->path().lexically_relative(folder).generic_string(), std::move(bytes));
    }
    if (error) return "cannot list \"" + folder.string() + "\": " + error.message();
    const PackImage image = writer.Build();
    if (!image.error.empty()) return image.error;
    // Opened only after the build succeeded, so a refused set of files leaves an existing pack as
    // it was.
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(image.bytes.data()), static_cast<std::streamsize>(image.bytes.size()));
    // Closing flushes the buffer, so a write that fails only then is still seen by the check
    // below.
    file.close();
    if (!file) return "cannot write \"" + out.string() + "\"";
    return {};
}
