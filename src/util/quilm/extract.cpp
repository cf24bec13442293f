/*
 * Turns a chunk into a table of its fields sorted by name, from which each field can be taken
 * once. `Assign` fills and sorts the table and drops duplicates with a report; a lookup finds its
 * field by binary search, moves it out and reads the value from it; `Finish` reports the fields
 * that nobody took and empties the table. So the calls belong in that order, with all lookups
 * before `Finish`. The lookups also tell a listener shared by the whole program which keys are
 * asked for.
 */
#include "util/quilm/extract.h"

#include <cstdio>
#include <string>
#include <type_traits>
#include <utility>

#include "util/base/escape.h"
#include "util/base/str_buf.h"
#include "util/cont/heap_sort.h"
#include "util/quilm/access.h"

namespace {

// In these texts 0 is the position given to the report and the higher numbers are the arguments
// behind it: here 1 is the field's name and 2 the position of the other definition.
constexpr v3d_UtilMsgDef kFieldMultiple{"util/quilm/util_qlm_extract.field_multiple",
                                        "[0:]Field \"[1]\" is also defined at \"[2]\"."};
constexpr v3d_UtilMsgDef kFieldAlreadyExtracted{"util/quilm/util_qlm_extract.field_already_extracted",
                                                "[0:]Field \"[1]\" already extracted."};
constexpr v3d_UtilMsgDef kFieldNotFound{"util/quilm/util_qlm_extract.field_not_found",
                                        "[0:]Required field \"[1]\" not found in this chunk."};
constexpr v3d_UtilMsgDef kFieldUnknown{"util/quilm/util_qlm_extract.field_unknown", "[0:]Unknown field name \"[1]\"."};
// The text stands letter for letter ("valus" included): logs are read and matched by it.
constexpr v3d_UtilMsgDef kVec3fComp{"util/quilm/util_qlm/accessutil.field_vec3fcomp",
                                    "[0:]Field \"[1]\" has not three float valus."};
constexpr v3d_UtilMsgDef kVec4fComp{"util/quilm/util_qlm/accessutil.field_vec4fcomp",
                                    "[0:]Field \"[1]\" has not four float values."};
constexpr v3d_UtilMsgDef kEnumUnknown{"util/quilm/util_qlm_extract.enum_unknown",
                                      "[0:]Unknown enumeration value \"[1]\". Allowed values are: [#2]."};

using A = v3d_CUtilQlmAccess;

// Only the pointer is held, so a listener must live until it is replaced or set to null.
v3d_CUtilQlmExtractListener* g_listener = nullptr;
// A count and not a flag, so that mutes can nest: the listener hears again when the last of them
// is gone.
int g_listenerMutes = 0;

std::string FallbackText(int value) {
    return std::to_string(value);
}
std::string FallbackText(bool value) {
    return value ? "1" : "0";
}
std::string FallbackText(float value) {
    char text[32];
    // %g gives at most six significant digits, so the text can be rounded. 2.0 comes out as "2"
    // and gets its ".0" below; 1e10 comes out as "1e+10" and stays, as its e already tells it from
    // an int. The n in the search does the same for inf and nan.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    std::string out(text);
    // Quilm tells a float from an int by its point.
    if (out.find_first_of(".en") == std::string::npos) out += ".0";
    return out;
}
std::string FallbackText(const v3d_CUtilStr& value) {
    return "\"" + std::string(value.View()) + "\"";
}
std::string FallbackText(const v3d_CUtilVec3<float>& v) {
    return FallbackText(v.x) + " " + FallbackText(v.y) + " " + FallbackText(v.z);
}
std::string FallbackText(const v3d_CUtilVec4<float>& v) {
    return FallbackText(v.x) + " " + FallbackText(v.y) + " " + FallbackText(v.z) + " " + FallbackText(v.w);
}

// Tells the listener, if there is one, about a key asked for.
template <class... Fallback>
void Heard(const char* name, std::string_view kind, bool required, const Fallback&... fallback) {
    // Names that `FindField` passes over are not told either. The fallback is turned into text
    // only behind this check, so without a listener a lookup builds no string for it.
    if (g_listener == nullptr || g_listenerMutes > 0 || name == nullptr || name[0] == 0) return;
    if constexpr (sizeof...(Fallback) == 0)
        g_listener->OnKey(name, kind, required, {});
    else
        g_listener->OnKey(name, kind, required, FallbackText(fallback...));
}

bool IsEmptyName(const char* name) noexcept {
    return name == nullptr || name[0] == 0;
}

// The floats of a field that holds exactly n of them and nothing else; null otherwise, reported.
const float* FloatsOf(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmField& field, int n, const v3d_UtilMsgDef& def) {
    // The pointer leads into the field's own array, so the caller must hold the field for as long
    // as it reads the floats.
    if (A::IsOnlyFloat(&field) && field.m_Floats.GetCount() == n) return field.m_Floats.GetData();
    v3d_UtilQlmReportError(handler, def, field.m_Info, field.m_Name);
    return nullptr;
}

// A typed lookup: the field through `FindField`, then its value through the getter of access.h.
template <class Out, class... Fallback>
void Through(v3d_CUtilQlmExtract& ex,
             void (*get)(Out&, v3d_CUtilStr&, v3d_CUtilMsgHandler*, const v3d_CUtilQlmField*, Fallback...), Out& out,
             v3d_CUtilStr& info, const char* name, bool required, std::type_identity_t<Fallback>... fallback) {
    // The fallback types are deduced from the getter alone; type_identity_t keeps the arguments
    // out of it, so an argument of a slightly different type is converted instead of making the
    // deduction fail.
    v3d_CUtilQlmFieldPtr field;
    // The getter is called even when no field was found: it then gets a null field, and info is
    // the chunk's position.
    ex.FindField(field, info, name, required);
    get(out, info, ex.GetMsgHandler(), field.Get(), fallback...);
}

// The form of a lookup that returns its value, from the form with the info.
template <class Out, class... Args>
Out ValueOf(v3d_CUtilQlmExtract& ex,
            void (v3d_CUtilQlmExtract::*extract)(Out&, v3d_CUtilStr&, const char*, bool, Args...), const char* name,
            bool required, std::type_identity_t<Args>... args) {
    // Of the overloads that share a name, only the one with the info fits the parameter type, so
    // callers can pass the bare member address without a cast.
    Out value{};
    v3d_CUtilStr info;
    (ex.*extract)(value, info, name, required, args...);
    return value;
}

// The form of an array lookup without the info.
template <class Out>
void WithoutInfo(v3d_CUtilQlmExtract& ex, void (v3d_CUtilQlmExtract::*extract)(Out&, v3d_CUtilStr&, const char*, bool),
                 Out& out, const char* name, bool required) {
    // Takes the position that the full form insists on giving, and is dropped.
    v3d_CUtilStr info;
    (ex.*extract)(out, info, name, required);
}

}  // namespace

void v3d_UtilQlmSetExtractListener(v3d_CUtilQlmExtractListener* listener) noexcept {
    g_listener = listener;
}

// Silences the listener for every extractor in the program while this object lives, not just for
// one of them.
v3d_CUtilQlmExtractListenerMute::v3d_CUtilQlmExtractListenerMute() noexcept {
    ++g_listenerMutes;
}

v3d_CUtilQlmExtractListenerMute::~v3d_CUtilQlmExtractListenerMute() {
    --g_listenerMutes;
}

void v3d_CUtilQlmEnumExtract::Init(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CUtilStr& value) {
    m_handler = handler;
    m_info = info;
    m_value = value;
    // Forgets the names gathered for an earlier value, so that one object can serve several
    // enumerations in turn.
    m_allowed.Reset();
}

// Compares and, on the way, gathers the names tried: the list in `ReportUnknown` is made of what
// the caller compared, so that call belongs behind the last `Match`. Without a position nothing is
// gathered and the list stays empty.
bool v3d_CUtilQlmEnumExtract::Match(const char* name) {
    if (!m_info.IsEmpty()) m_allowed.PushBack(v3d_CUtilStr(name));
    return m_value == name;
}

void v3d_CUtilQlmEnumExtract::ReportUnknown() {
    v3d_CUtilStrBuf list;
    for (const v3d_CUtilStr& name : m_allowed) {
        // The length tells whether a name went before: "on" and "off" give 'on' 'off', with a
        // space only between them.
        if (list.GetLength() != 0) list.AppendChar(' ');
        list.AppendChar('\'');
        v3d_UtilPutCharsLit(list, name.GetChars(), false, '"', '\'');
        list.AppendChar('\'');
    }
    v3d_UtilQlmReportError(m_handler.Get(), kEnumUnknown, m_info, m_value, v3d_CUtilStr(list));
}

v3d_CUtilQlmExtract::v3d_CUtilQlmExtract() noexcept = default;

v3d_CUtilQlmExtract::v3d_CUtilQlmExtract(v3d_CUtilMsgHandler* handler, v3d_CUtilQlmChunk* chunk) {
    Assign(handler, chunk);
}

v3d_CUtilQlmExtract::v3d_CUtilQlmExtract(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmChunkPtr& chunk) {
    Assign(handler, chunk.Get());
}

v3d_CUtilQlmExtract::~v3d_CUtilQlmExtract() = default;

// Can be called again for another chunk: the old table is dropped, and fields still in it are not
// reported, as only `Finish` does that. A null chunk leaves the extractor unassigned, and required
// lookups then report nothing missing.
void v3d_CUtilQlmExtract::Assign(v3d_CUtilMsgHandler* handler, v3d_CUtilQlmChunk* chunk) {
    m_handler = handler;
    m_info = v3d_CUtilStr();
    m_assigned = false;
    m_entries.clear();
    // `clear` alone keeps the memory; this asks for its release as well.
    m_entries.shrink_to_fit();
    if (chunk == nullptr) return;

    m_info = chunk->m_Info;
    m_assigned = true;
    m_entries.reserve(static_cast<std::size_t>(chunk->m_Fields.GetCount()));
    for (const v3d_CUtilQlmFieldPtr& field : chunk->m_Fields) {
        // Name and position are copied beside the field because they must outlast it: once the
        // field is taken, the name still tells "already extracted" from "not found".
        if (field)
            m_entries.push_back({field->m_Name, field, field->m_Info});
        else
            m_entries.push_back({});
    }
    // Sorting comes first: `RemoveDuplicates` compares only neighbours, and the search in
    // `FindField` needs the order too.
    SortEntries();
    RemoveDuplicates();
}

// Heap sort does not keep equal names in their order, so the definition that survives is the first
// one after the sort, which need not be the first in the chunk.
void v3d_CUtilQlmExtract::SortEntries() {
    // Null slots take part with their empty names: they move the other entries exactly as they do
    // in the stored order, and so decide with them which of several equal names comes first.
    v3d_UtilHeapSort(m_entries, [](const Entry& a, const Entry& b) { return a.name.Compare(b.name) < 0; });
}

void v3d_CUtilQlmExtract::RemoveDuplicates() {
    // Each duplicate names the definition just before it, which may itself be a removed duplicate:
    // that is why entries keep their positions apart from their fields. Null slots are no definitions.
    const Entry* previous = nullptr;
    // With three fields of one name at positions p1, p2 and p3 after the sort, the second is
    // reported against p1 and the third against p2, and only the first keeps its field.
    for (Entry& entry : m_entries) {
        if (!entry.field) continue;
        if (previous != nullptr && previous->name == entry.name) {
            v3d_UtilQlmReportError(m_handler.Get(), kFieldMultiple, entry.info, entry.name, previous->info);
            // The emptied entry stays in the table. It does no harm to lookups, which land on the
            // first of equal names, and `Finish` passes over it, so a duplicate is not reported
            // again as unknown.
            entry.field.Reset();
        }
        previous = &entry;
    }
}

void v3d_CUtilQlmExtract::FindField(v3d_CUtilQlmFieldPtr& field, v3d_CUtilStr& info, const char* name, bool required) {
    // Both results are set before any return: without a find the field is null and info is the
    // chunk's position.
    field.Reset();
    info = m_info;
    if (IsEmptyName(name)) return;

    std::size_t lo = 0;
    std::size_t hi = m_entries.size();
    // Narrows down to the first entry whose name is not below the one sought. For b in a, b, b, d
    // the middle is 2, then 1, then 0, and lo ends at 1, the first b, which is the one that kept
    // its field.
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (m_entries[mid].name.Compare(name) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }

    if (lo < m_entries.size() && m_entries[lo].name == name) {
        // Moves the field out and leaves the entry. The next lookup of this name finds the entry
        // with a null field and is reported, whether the field is required or not.
        field = std::exchange(m_entries[lo].field, v3d_CUtilQlmFieldPtr());
        if (field)
            info = field->m_Info;
        else
            v3d_UtilQlmReportError(m_handler.Get(), kFieldAlreadyExtracted, m_info, name);
        return;
    }
    // An optional field may be missing without a word, and so may a required one while no chunk is
    // assigned.
    if (required && m_assigned) v3d_UtilQlmReportError(m_handler.Get(), kFieldNotFound, m_info, name);
}

v3d_CUtilQlmFieldPtr v3d_CUtilQlmExtract::ExtractField(const char* name, bool required) {
    // The lookups tell the listener themselves, since `FindField` does not know the kind of value
    // asked for.
    Heard(name, "field", required);
    v3d_CUtilQlmFieldPtr field;
    v3d_CUtilStr info;
    FindField(field, info, name, required);
    return field;
}

void v3d_CUtilQlmExtract::ExtractInt(int& value, v3d_CUtilStr& info, const char* name, bool required, int fallback) {
    // Told before the search, so the listener hears of a key whether or not the chunk has it.
    Heard(name, "int", required, fallback);
    Through(*this, A::GetInt, value, info, name, required, fallback);
}

int v3d_CUtilQlmExtract::ExtractInt(const char* name, bool required, int fallback) {
    // The form with the info does the telling, so a key asked for this way is heard once and not
    // twice.
    return ValueOf(*this, &v3d_CUtilQlmExtract::ExtractInt, name, required, fallback);
}

void v3d_CUtilQlmExtract::ExtractFloat(float& value, v3d_CUtilStr& info, const char* name, bool required,
                                       float fallback) {
    Heard(name, "float", required, fallback);
    Through(*this, A::GetFloat, value, info, name, required, fallback);
}

float v3d_CUtilQlmExtract::ExtractFloat(const char* name, bool required, float fallback) {
    return ValueOf(*this, &v3d_CUtilQlmExtract::ExtractFloat, name, required, fallback);
}

void v3d_CUtilQlmExtract::ExtractStr(v3d_CUtilStr& value, v3d_CUtilStr& info, const char* name, bool required,
                                     const v3d_CUtilStr& fallback) {
    Heard(name, "string", required, fallback);
    const v3d_CUtilStr kept(fallback);  // the fallback may be the value itself
    Through(*this, A::GetStr, value, info, name, required, kept);
}

v3d_CUtilStr v3d_CUtilQlmExtract::ExtractStr(const char* name, bool required, const v3d_CUtilStr& fallback) {
    return ValueOf(*this, &v3d_CUtilQlmExtract::ExtractStr, name, required, fallback);
}

void v3d_CUtilQlmExtract::ExtractBool(bool& value, v3d_CUtilStr& info, const char* name, bool required, bool fallback) {
    Heard(name, "bool", required, fallback);
    Through(*this, A::GetBool, value, info, name, required, fallback);
}

bool v3d_CUtilQlmExtract::ExtractBool(const char* name, bool required, bool fallback) {
    return ValueOf(*this, &v3d_CUtilQlmExtract::ExtractBool, name, required, fallback);
}

void v3d_CUtilQlmExtract::ExtractChunk(v3d_CUtilQlmChunkPtr& chunk, v3d_CUtilStr& info, const char* name,
                                       bool required) {
    Heard(name, "chunk", required);
    Through(*this, A::GetChunk, chunk, info, name, required);
}

v3d_CUtilQlmChunkPtr v3d_CUtilQlmExtract::ExtractChunk(const char* name, bool required) {
    return ValueOf(*this, &v3d_CUtilQlmExtract::ExtractChunk, name, required);
}

void v3d_CUtilQlmExtract::ExtractIntArray(v3d_CUtilArray<int>& values, v3d_CUtilStr& info, const char* name,
                                          bool required) {
    Heard(name, "int array", required);
    Through(*this, A::GetIntArray, values, info, name, required);
}

void v3d_CUtilQlmExtract::ExtractIntArray(v3d_CUtilArray<int>& values, const char* name, bool required) {
    // The array stays an out parameter in this form too; only the position is dropped.
    WithoutInfo(*this, &v3d_CUtilQlmExtract::ExtractIntArray, values, name, required);
}

void v3d_CUtilQlmExtract::ExtractFloatArray(v3d_CUtilArray<float>& values, v3d_CUtilStr& info, const char* name,
                                            bool required) {
    Heard(name, "float array", required);
    Through(*this, A::GetFloatArray, values, info, name, required);
}

void v3d_CUtilQlmExtract::ExtractFloatArray(v3d_CUtilArray<float>& values, const char* name, bool required) {
    WithoutInfo(*this, &v3d_CUtilQlmExtract::ExtractFloatArray, values, name, required);
}

void v3d_CUtilQlmExtract::ExtractStrArray(v3d_CUtilArray<v3d_CUtilStr>& values, v3d_CUtilStr& info, const char* name,
                                          bool required) {
    Heard(name, "string array", required);
    Through(*this, A::GetStrArray, values, info, name, required);
}

void v3d_CUtilQlmExtract::ExtractStrArray(v3d_CUtilArray<v3d_CUtilStr>& values, const char* name, bool required) {
    WithoutInfo(*this, &v3d_CUtilQlmExtract::ExtractStrArray, values, name, required);
}

void v3d_CUtilQlmExtract::ExtractChunkArray(v3d_CUtilQlmChunkArray& values, v3d_CUtilStr& info, const char* name,
                                            bool required) {
    Heard(name, "chunk array", required);
    Through(*this, A::GetChunkArray, values, info, name, required);
}

void v3d_CUtilQlmExtract::ExtractChunkArray(v3d_CUtilQlmChunkArray& values, const char* name, bool required) {
    WithoutInfo(*this, &v3d_CUtilQlmExtract::ExtractChunkArray, values, name, required);
}

void v3d_CUtilQlmExtract::ExtractStrSet(v3d_CUtilSet<v3d_CUtilStr>& values, v3d_CUtilStr& info, const char* name,
                                        bool required) {
    // Emptied first, so that nothing the set held before the call remains in it.
    values.RemoveAll();
    v3d_CUtilArray<v3d_CUtilStr> strs;
    // Goes through the array lookup, so the listener hears of a "string array" and cannot tell a
    // set from one.
    ExtractStrArray(strs, info, name, required);
    for (const v3d_CUtilStr& s : strs) values.InsertUnique(s);
}

void v3d_CUtilQlmExtract::ExtractStrSet(v3d_CUtilSet<v3d_CUtilStr>& values, const char* name, bool required) {
    WithoutInfo(*this, &v3d_CUtilQlmExtract::ExtractStrSet, values, name, required);
}

void v3d_CUtilQlmExtract::ExtractVec3f(Vec3f& value, v3d_CUtilStr& info, const char* name, bool required,
                                       const Vec3f& fallback) {
    Heard(name, "vec3", required, fallback);
    // The fallback is put in first and replaced only at the very end, so a missing field and one
    // of the wrong shape both leave it standing.
    value = fallback;
    v3d_CUtilQlmFieldPtr field;
    FindField(field, info, name, required);
    // Nothing to report here: `FindField` has already done so where it was due.
    if (!field) return;
    // Floats 1.0 2.0 3.0 give {1, 2, 3}; two floats, four floats or ints are reported and change
    // nothing. The local field pointer keeps the array alive meanwhile, as the table has given its
    // own up.
    if (const float* f = FloatsOf(m_handler.Get(), *field, 3, kVec3fComp)) value = {f[0], f[1], f[2]};
}

v3d_CUtilQlmExtract::Vec3f v3d_CUtilQlmExtract::ExtractVec3f(const char* name, bool required, const Vec3f& fallback) {
    return ValueOf(*this, &v3d_CUtilQlmExtract::ExtractVec3f, name, required, fallback);
}

void v3d_CUtilQlmExtract::ExtractVec4f(Vec4f& value, v3d_CUtilStr& info, const char* name, bool required,
                                       const Vec4f& fallback) {
    Heard(name, "vec4", required, fallback);
    value = fallback;
    v3d_CUtilQlmFieldPtr field;
    FindField(field, info, name, required);
    if (!field) return;
    // Exactly four are needed: three floats are reported and not filled up with a default w.
    if (const float* f = FloatsOf(m_handler.Get(), *field, 4, kVec4fComp)) value = {f[0], f[1], f[2], f[3]};
}

v3d_CUtilQlmExtract::Vec4f v3d_CUtilQlmExtract::ExtractVec4f(const char* name, bool required, const Vec4f& fallback) {
    return ValueOf(*this, &v3d_CUtilQlmExtract::ExtractVec4f, name, required, fallback);
}

void v3d_CUtilQlmExtract::Finish() {
    // An entry that still has its field was never asked for. Taken fields, removed duplicates and
    // null slots have a null field here and are passed over.
    if (m_assigned) {
        for (const Entry& entry : m_entries)
            if (entry.field) v3d_UtilQlmReportError(m_handler.Get(), kFieldUnknown, entry.info, entry.name);
    }
    // Finished counts as an empty assigned table: a later required lookup is reported as missing.
    m_assigned = true;
    // With the entries gone, a second `Finish` has nothing to report.
    m_entries.clear();
    m_entries.shrink_to_fit();
}

void v3d_CUtilQlmExtract::Take(const char* name, bool required, int& value) {
    // The `Take` forms with a fallback offer the value's present content as the default. Here it
    // is passed by value, so it is copied before the lookup writes to value.
    ExtractInt(value, m_lastInfo, name, required, value);
}

void v3d_CUtilQlmExtract::Take(const char* name, bool required, float& value) {
    ExtractFloat(value, m_lastInfo, name, required, value);
}

void v3d_CUtilQlmExtract::Take(const char* name, bool required, bool& value) {
    ExtractBool(value, m_lastInfo, name, required, value);
}

void v3d_CUtilQlmExtract::Take(const char* name, bool required, v3d_CUtilStr& value) {
    // Here the fallback is a reference to value itself, which works because `ExtractStr` copies it
    // before the getter runs.
    ExtractStr(value, m_lastInfo, name, required, value);
}

void v3d_CUtilQlmExtract::Take(const char* name, bool required, Vec3f& value) {
    // The explicit copy keeps the fallback apart from value, since this form takes it by
    // reference.
    ExtractVec3f(value, m_lastInfo, name, required, Vec3f(value));
}

void v3d_CUtilQlmExtract::Take(const char* name, bool required, Vec4f& value) {
    ExtractVec4f(value, m_lastInfo, name, required, Vec4f(value));
}

void v3d_CUtilQlmExtract::Take(const char* name, bool required, v3d_CUtilQlmChunkPtr& value) {
    // Chunks and the containers below have no fallback, so the present content is not offered as a
    // default.
    ExtractChunk(value, m_lastInfo, name, required);
}

void v3d_CUtilQlmExtract::Take(const char* name, bool required, v3d_CUtilArray<int>& values) {
    ExtractIntArray(values, m_lastInfo, name, required);
}

void v3d_CUtilQlmExtract::Take(const char* name, bool required, v3d_CUtilArray<float>& values) {
    ExtractFloatArray(values, m_lastInfo, name, required);
}

void v3d_CUtilQlmExtract::Take(const char* name, bool required, v3d_CUtilArray<v3d_CUtilStr>& values) {
    ExtractStrArray(values, m_lastInfo, name, required);
}

void v3d_CUtilQlmExtract::Take(const char* name, bool required, v3d_CUtilQlmChunkArray& values) {
    ExtractChunkArray(values, m_lastInfo, name, required);
}

void v3d_CUtilQlmExtract::Take(const char* name, bool required, v3d_CUtilSet<v3d_CUtilStr>& values) {
    // Like the other forms, this overwrites `m_lastInfo`, which therefore describes only the
    // latest key taken.
    ExtractStrSet(values, m_lastInfo, name, required);
}

bool v3d_CUtilQlmExtract::BeginEnum(v3d_CUtilQlmEnumExtract& match, const char* name, bool required) {
    v3d_CUtilStr text;
    ExtractStr(text, m_lastInfo, name, required, v3d_CUtilStr());
    // The position is handed over now, because the next `Take` replaces `m_lastInfo`, while the
    // report on an unknown value comes only after the caller's comparisons.
    match.Init(m_handler.Get(), m_lastInfo, text);
    // This first name goes through `Match` like the caller's own, so it is gathered for the list
    // as well. A hit gives false and tells the caller that there is nothing left to compare.
    return !match.Match("");
}
