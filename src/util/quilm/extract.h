/// Reads a configuration chunk field by field, and reports what the chunk holds that nobody read.
///
/// A component sets itself up by listing its keys with their types and defaults:
///
///     v3d_CUtilQlmExtract(handler, chunk)
///         .Get("speed", m_speed, 1.5f)            // optional: a missing field keeps the default
///         .Get("target", m_targetName)            // optional: the member's own value is the default
///         .Require("mesh", m_mesh)                // required: missing is reported at the chunk
///         .GetEnum("mode", m_mode, {{"loop", Mode::Loop}, {"once", Mode::Once}})
///         .Finish();                              // every field not taken is reported as unknown
///
/// The `Extract...` operations are the same lookups with explicit required flags, for code that
/// needs the result or the field's position at once.
///
/// Assigning sorts the chunk's fields by name; a name given twice is reported then, and of each run
/// of equal names only the one that the engine's heap sort puts first can be taken (the others are
/// neither taken nor reported as unknown). Each field can be taken once; taking it again is reported
/// and gives the default. A null chunk makes every lookup answer its default silently, required
/// fields and `Finish` included.
///
/// Failure: every report is a `v3d_CUtilQlmError` through `v3d_UtilMsgError` to the assigned handler
/// (thrown when it is null); reading goes on with defaults, so one pass reports every mistake, each
/// at the position in the file that caused it. Wrong kinds are those of util/quilm/access.h; an int
/// never passes for a float.
///
/// Ownership: the extractor holds a reference to the handler and to each field not yet taken; what
/// comes out shares the tree's strings and chunks. It lives on the stack of the reading code and
/// belongs to one thread.
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/array.h"
#include "util/cont/set.h"
#include "util/math/vec.h"
#include "util/mem/hooks.h"
#include "util/quilm/tree.h"

/// One allowed text of an enumerated field and the value it stands for.
template <class E>
struct v3d_UtilQlmEnumItem {
    const char* name;
    E value;
};

/// Matches one string value against a fixed set of names, collecting the names for the report.
/// The reading chain: `Init`; `Match("")`, which catches an empty or missing value (the default
/// stays); one `Match` per allowed name; `ReportUnknown` when none matched.
class v3d_CUtilQlmEnumExtract {
public:
    /// Stores the three and forgets the names tried before.
    void Init(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CUtilStr& value);
    /// True when the value equals the name byte for byte. The name is kept for the report unless the
    /// info is empty.
    bool Match(const char* name);
    /// "Unknown enumeration value", listing the names tried, each in single quotes and escaped.
    void ReportUnknown();

private:
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilStr m_info;
    v3d_CUtilStr m_value;
    v3d_CUtilArray<v3d_CUtilStr> m_allowed;
};

/// Hears every key that any extractor of the process is asked for: its name, its kind ("int", "float",
/// "bool", "string", "vec3", "vec4", "chunk", "int array", "float array", "string array", "chunk array",
/// "string set" or "field" for a caller that walks the values itself), whether it is required, and its
/// default as Quilm text (empty for the kinds without one). The author's reference is checked against
/// what components ask for while they are set up; nothing else listens.
class v3d_CUtilQlmExtractListener {
public:
    virtual void OnKey(std::string_view name, std::string_view kind, bool required, std::string_view fallback) = 0;

protected:
    ~v3d_CUtilQlmExtractListener() = default;
};

/// The one listener (null, the default, for none); borrowed until it is replaced. Set it while no other
/// thread reads configuration.
void v3d_UtilQlmSetExtractListener(v3d_CUtilQlmExtractListener* listener) noexcept;

/// While one lives, the listener hears nothing: for a component that sets up a helper of its own from
/// a chunk it built in code, whose keys are the helper's and not the component's. Scopes nest.
class v3d_CUtilQlmExtractListenerMute {
public:
    v3d_CUtilQlmExtractListenerMute() noexcept;
    ~v3d_CUtilQlmExtractListenerMute();
    v3d_CUtilQlmExtractListenerMute(const v3d_CUtilQlmExtractListenerMute&) = delete;
    v3d_CUtilQlmExtractListenerMute& operator=(const v3d_CUtilQlmExtractListenerMute&) = delete;
};

/// The kinds that the set-up chain reads with a default.
template <class T>
inline constexpr bool v3d_UtilQlmExtractHasDefault =
    std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, bool> || std::is_same_v<T, v3d_CUtilStr> ||
    std::is_same_v<T, v3d_CUtilVec3<float>> || std::is_same_v<T, v3d_CUtilVec4<float>>;

class v3d_CUtilQlmExtract {
public:
    using Vec3f = v3d_CUtilVec3<float>;
    using Vec4f = v3d_CUtilVec4<float>;

    v3d_CUtilQlmExtract() noexcept;
    /// `Assign` at once.
    v3d_CUtilQlmExtract(v3d_CUtilMsgHandler* handler, v3d_CUtilQlmChunk* chunk);
    v3d_CUtilQlmExtract(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmChunkPtr& chunk);
    v3d_CUtilQlmExtract(const v3d_CUtilQlmExtract&) = delete;
    v3d_CUtilQlmExtract& operator=(const v3d_CUtilQlmExtract&) = delete;
    /// Reports nothing: only `Finish` reports unread fields.
    ~v3d_CUtilQlmExtract();

    /// Starts afresh with this chunk (null allowed), dropping what was assigned before unreported;
    /// reports each name given twice.
    void Assign(v3d_CUtilMsgHandler* handler, v3d_CUtilQlmChunk* chunk);
    void Assign(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmChunkPtr& chunk) { Assign(handler, chunk.Get()); }

    /// Takes the field of that name out of the table. The field is null when it is missing (reported
    /// when required) or was taken before (reported); info is its position, or the chunk's when there
    /// is no field. An empty or null name finds nothing, silently.
    void FindField(v3d_CUtilQlmFieldPtr& field, v3d_CUtilStr& info, const char* name, bool required);
    /// The same for callers that walk the field's values themselves.
    v3d_CUtilQlmFieldPtr ExtractField(const char* name, bool required);

    // Typed lookups: the field through `FindField`, its value through the getter of access.h. The
    // forms with info give the field's position, or the chunk's when there is no field.

    void ExtractInt(int& value, v3d_CUtilStr& info, const char* name, bool required, int fallback);
    int ExtractInt(const char* name, bool required, int fallback);
    void ExtractFloat(float& value, v3d_CUtilStr& info, const char* name, bool required, float fallback);
    float ExtractFloat(const char* name, bool required, float fallback);
    void ExtractStr(v3d_CUtilStr& value, v3d_CUtilStr& info, const char* name, bool required,
                    const v3d_CUtilStr& fallback);
    v3d_CUtilStr ExtractStr(const char* name, bool required, const v3d_CUtilStr& fallback);
    /// An int other than 0 and 1 is reported and gives true.
    void ExtractBool(bool& value, v3d_CUtilStr& info, const char* name, bool required, bool fallback);
    bool ExtractBool(const char* name, bool required, bool fallback);
    /// Null unless the field holds exactly one sub-chunk.
    void ExtractChunk(v3d_CUtilQlmChunkPtr& chunk, v3d_CUtilStr& info, const char* name, bool required);
    v3d_CUtilQlmChunkPtr ExtractChunk(const char* name, bool required);

    /// The array is emptied first; it receives all values when the field holds only that kind.
    void ExtractIntArray(v3d_CUtilArray<int>& values, v3d_CUtilStr& info, const char* name, bool required);
    void ExtractIntArray(v3d_CUtilArray<int>& values, const char* name, bool required);
    void ExtractFloatArray(v3d_CUtilArray<float>& values, v3d_CUtilStr& info, const char* name, bool required);
    void ExtractFloatArray(v3d_CUtilArray<float>& values, const char* name, bool required);
    void ExtractStrArray(v3d_CUtilArray<v3d_CUtilStr>& values, v3d_CUtilStr& info, const char* name, bool required);
    void ExtractStrArray(v3d_CUtilArray<v3d_CUtilStr>& values, const char* name, bool required);
    void ExtractChunkArray(v3d_CUtilQlmChunkArray& values, v3d_CUtilStr& info, const char* name, bool required);
    void ExtractChunkArray(v3d_CUtilQlmChunkArray& values, const char* name, bool required);
    /// The set is emptied, then holds the field's strings; repeated strings collapse silently.
    void ExtractStrSet(v3d_CUtilSet<v3d_CUtilStr>& values, v3d_CUtilStr& info, const char* name, bool required);
    void ExtractStrSet(v3d_CUtilSet<v3d_CUtilStr>& values, const char* name, bool required);

    /// Exactly three (four) floats and nothing else, as x, y, z (, w); any other content of a field
    /// that is there is reported and gives the default. A missing field adds no report of its own.
    void ExtractVec3f(Vec3f& value, v3d_CUtilStr& info, const char* name, bool required, const Vec3f& fallback);
    Vec3f ExtractVec3f(const char* name, bool required, const Vec3f& fallback);
    void ExtractVec4f(Vec4f& value, v3d_CUtilStr& info, const char* name, bool required, const Vec4f& fallback);
    Vec4f ExtractVec4f(const char* name, bool required, const Vec4f& fallback);

    /// Reports every field still in the table, in name order, at its own position, and empties the
    /// table: a second `Finish` reports nothing, and a later required lookup reports "not found".
    void Finish();

    /// The assigned chunk's position (empty while nothing is assigned), for the component's own
    /// reports about the chunk.
    v3d_CUtilStr GetInfo() const { return m_info; }
    /// No reference is taken.
    v3d_CUtilMsgHandler* GetMsgHandler() const noexcept { return m_handler.Get(); }

    // The set-up chain. `Get` reads an optional field, `Require` a required one. With a fallback the
    // value becomes the fallback first; without one the value's current content is the default. The
    // kinds without a default (chunk, arrays, set) come out empty when the field is missing or wrong.
    // Kinds: int, float, bool, v3d_CUtilStr, Vec3f, Vec4f, v3d_CUtilQlmChunkPtr, v3d_CUtilArray of
    // int, float or v3d_CUtilStr, v3d_CUtilQlmChunkArray, v3d_CUtilSet<v3d_CUtilStr>.

    template <class T>
    v3d_CUtilQlmExtract& Get(const char* name, T& value) {
        Take(name, false, value);
        return *this;
    }
    template <class T>
    v3d_CUtilQlmExtract& Require(const char* name, T& value) {
        Take(name, true, value);
        return *this;
    }
    template <class T>
    requires(v3d_UtilQlmExtractHasDefault<T>) v3d_CUtilQlmExtract& Get(const char* name, T& value,
                                                                       const std::type_identity_t<T>& fallback) {
        value = fallback;
        return Get(name, value);
    }
    template <class T>
    requires(v3d_UtilQlmExtractHasDefault<T>) v3d_CUtilQlmExtract& Require(const char* name, T& value,
                                                                           const std::type_identity_t<T>& fallback) {
        value = fallback;
        return Require(name, value);
    }

    /// A string field that must be one of the names; an empty or missing value keeps the value as it
    /// is, an unknown one is reported with the allowed names and keeps it too.
    template <class E>
    v3d_CUtilQlmExtract& GetEnum(const char* name, E& value,
                                 std::span<const v3d_UtilQlmEnumItem<std::type_identity_t<E>>> items,
                                 bool required = false) {
        v3d_CUtilQlmEnumExtract match;
        if (!BeginEnum(match, name, required)) return *this;
        for (const v3d_UtilQlmEnumItem<E>& item : items) {
            if (match.Match(item.name)) {
                value = item.value;
                return *this;
            }
        }
        match.ReportUnknown();
        return *this;
    }
    template <class E>
    v3d_CUtilQlmExtract& GetEnum(const char* name, E& value,
                                 std::initializer_list<v3d_UtilQlmEnumItem<std::type_identity_t<E>>> items,
                                 bool required = false) {
        return GetEnum(name, value, std::span<const v3d_UtilQlmEnumItem<E>>(items.begin(), items.size()), required);
    }

    /// The position that the latest step of the chain found: the field's, or the chunk's when there
    /// was no field. For a component that checks the value further and reports at the field.
    const v3d_CUtilStr& GetLastInfo() const noexcept { return m_lastInfo; }

private:
    struct Entry {
        v3d_CUtilStr name;
        v3d_CUtilQlmFieldPtr field;  // null once taken, for a duplicate, and for a null field slot
        v3d_CUtilStr info;           // the field's position, kept for the reports about its neighbours
    };

    void Take(const char* name, bool required, int& value);
    void Take(const char* name, bool required, float& value);
    void Take(const char* name, bool required, bool& value);
    void Take(const char* name, bool required, v3d_CUtilStr& value);
    void Take(const char* name, bool required, Vec3f& value);
    void Take(const char* name, bool required, Vec4f& value);
    void Take(const char* name, bool required, v3d_CUtilQlmChunkPtr& value);
    void Take(const char* name, bool required, v3d_CUtilArray<int>& values);
    void Take(const char* name, bool required, v3d_CUtilArray<float>& values);
    void Take(const char* name, bool required, v3d_CUtilArray<v3d_CUtilStr>& values);
    void Take(const char* name, bool required, v3d_CUtilQlmChunkArray& values);
    void Take(const char* name, bool required, v3d_CUtilSet<v3d_CUtilStr>& values);

    // Reads the string and starts matching it; false when it is empty or missing.
    bool BeginEnum(v3d_CUtilQlmEnumExtract& match, const char* name, bool required);

    void SortEntries();
    void RemoveDuplicates();

    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilStr m_info;
    bool m_assigned = false;  // a chunk was assigned (or the table finished): lookups may report
    std::vector<Entry, v3d_CUtilMemAllocator<Entry>> m_entries;
    v3d_CUtilStr m_lastInfo;
};
