/*
 * Turns state commands into bytes and bytes back into calls, with both directions expanded from
 * the one command table. The writer picks each argument's encoding from its kind at compile time.
 * The reader takes the command byte, switches to that command's row, reads its arguments, checks
 * them and only then calls the target. The bounds it checks come from the parameter names in the
 * table, turned into roles at compile time. A change to the encoding of a kind has to be made in
 * Writer::Arg and in the matching Arg specialization together.
 */
#include "eng/emp/cmd_stream.h"

#include <array>
#include <bit>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "util/mem/hooks.h"
#include "util/stream/byte_order.h"

namespace {

using enum v3d_EngEmpArg;
using Limits = v3d_EngEmpStreamLimits;

// ---- writing

class Writer {
public:
    explicit Writer(v3d_CUtilStream& stream) noexcept : m_stream(stream) {}

    void Byte(std::uint8_t b) { m_stream.Write(1, &b); }

    // Pairs each kind with the argument in the same place; the comma fold writes them from left to
    // right, the order in which the reader takes them.
    template <v3d_EngEmpArg... K, class... A>
    void Args(v3d_CEngEmpArgList<K...>, const A&... args) {
        (Arg<K>(args), ...);
    }

private:
    template <v3d_EngEmpArg K, class A>
    void Arg(const A& a) {
        // A kind without a branch here compiles and writes nothing, as Context and Object do on
        // purpose.
        if constexpr (K == Int) {
            Word(static_cast<std::uint32_t>(a));
        } else if constexpr (K == Float) {
            Word(std::bit_cast<std::uint32_t>(a));
        } else if constexpr (K == Bool) {
            Byte(a ? 1 : 0);
        } else if constexpr (K == Text) {
            // The zero byte is the only end mark, since no length goes out with a text.
            m_stream.Write(a.GetLength(), a.GetChars());
            Byte(0);
        } else if constexpr (K == Transf) {
            // Translation first, then the quaternion with w last; Arg<Transf>::Read rebuilds the
            // transform by these positions.
            Floats({a.t.x, a.t.y, a.t.z, a.q.x, a.q.y, a.q.z, a.q.w});
        } else if constexpr (K == Vec3) {
            Floats({a.x, a.y, a.z});
        } else if constexpr (K == Bytes) {
            const int count = static_cast<int>(a.size());
            Word(static_cast<std::uint32_t>(count));
            m_stream.Write(count, a.data());
        }
        // Contexts and ready objects are never written.
    }

    void Word(std::uint32_t v) {
        std::uint8_t bytes[4];
        v3d_UtilEncodeU32BE(bytes, v);
        m_stream.Write(4, bytes);
    }

    // Encodes the whole group into one buffer so that it goes out in a single write; N comes from
    // the braced list.
    template <std::size_t N>
    void Floats(const float (&values)[N]) {
        std::uint8_t bytes[4 * N];
        for (std::size_t i = 0; i < N; ++i) v3d_UtilEncodeU32BE(bytes + 4 * i, std::bit_cast<std::uint32_t>(values[i]));
        m_stream.Write(static_cast<int>(sizeof bytes), bytes);
    }

    v3d_CUtilStream& m_stream;
};

// ---- what the reader checks, from the parameter names of the table

enum class Role : std::uint8_t { Free, OwnId, RefId, Index, Count, ParamSize };

// The name is kept for the error report; it views the table's stringized text, which lives as long
// as the program.
struct ArgInfo {
    Role role = Role::Free;
    std::string_view name;
};

// Places past a command's last parameter stay Free with an empty name.
struct CommandInfo {
    std::string_view name;
    std::array<ArgInfo, 4> args{};
};

// The spelling of a parameter in the table decides its check, so renaming one can change or drop
// its bounds. "id" must be at least 1, while a name such as "modelId" may be 0 for none. A name
// that matches nothing here is not checked.
constexpr Role RoleOf(std::string_view name) {
    if (name == "id") return Role::OwnId;
    if (name == "index") return Role::Index;
    if (name == "n") return Role::Count;
    if (name == "size" || name == "offset") return Role::ParamSize;
    if (name.size() > 2 && name.ends_with("Id")) return Role::RefId;  // posId, modelId, instId ...
    return Role::Free;
}

// names is a row's parameter list as written: "(id, index, posId)".
constexpr CommandInfo Describe(std::string_view command, std::string_view names) {
    // For "(id, index, posId)" the parentheses go first, then the loop cuts at each comma and
    // trims spaces, giving OwnId, Index and RefId. "()" leaves an empty text and no arguments.
    CommandInfo info{command, {}};
    names = names.substr(1, names.size() - 2);
    // At most four parameters are described; a longer list would lose the rest here.
    for (std::size_t i = 0; i < info.args.size() && !names.empty(); ++i) {
        const std::size_t comma = names.find(',');
        std::string_view name = names.substr(0, comma);
        while (name.starts_with(' ')) name.remove_prefix(1);
        while (name.ends_with(' ')) name.remove_suffix(1);
        info.args[i] = {RoleOf(name), name};
        names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
    }
    return info;
}

// Indexed directly by command byte and built at compile time. A code without a command keeps an
// empty row, which is not reached because the switch in EngEmp_ReadCommand refuses that code
// first.
constexpr std::array<CommandInfo, v3d_EngEmpMaxCode + 1> kCommandInfo = [] {
    std::array<CommandInfo, v3d_EngEmpMaxCode + 1> rows{};
#define V3D_ENG_EMP_DESCRIBE(name, code, R, params, args, kinds) rows[code] = Describe(#name, #args);
    V3D_ENG_EMP_COMMANDS(V3D_ENG_EMP_DESCRIBE, V3D_ENG_EMP_SKIP)
#undef V3D_ENG_EMP_DESCRIBE
    return rows;
}();

// Index and Count differ at the top: an object with 65536 slots is allowed, but its last index is
// 65535.
constexpr bool InBounds(Role role, int v) {
    switch (role) {
        case Role::Free: return true;
        case Role::OwnId: return v >= 1 && v <= Limits::kMaxId;
        case Role::RefId: return v >= 0 && v <= Limits::kMaxId;
        case Role::Index: return v >= 0 && v < Limits::kMaxSlots;
        case Role::Count: return v >= 0 && v <= Limits::kMaxSlots;
        case Role::ParamSize: return v >= 0 && v <= Limits::kMaxParamSize;
    }
    return false;
}

// ---- reading

constexpr int kFixedDataSize = 4096;

// Reads the arguments of one command and throws the reports. SetCommand must come before the first
// read, because Truncated and IllegalArg take the command's name through m_command, which starts
// as null.
class Reader {
public:
    Reader(const v3d_CUtilStr& context, v3d_CUtilStream& stream) noexcept : m_context(context), m_stream(stream) {}

    const v3d_CUtilStr& GetContext() const noexcept { return m_context; }
    void SetCommand(const CommandInfo& command) noexcept { m_command = &command; }

    [[noreturn]] void IllegalCommand(int code) {
        v3d_UtilMsgThrow(v3d_EngEmpStreamMsg::kIllegalCmd, m_context, m_stream.GetName(), code);
    }
    [[noreturn]] void Truncated() {
        v3d_UtilMsgThrow(v3d_EngEmpStreamMsg::kTruncated, m_context, m_stream.GetName(), m_command->name);
    }
    [[noreturn]] void IllegalArg(std::string_view arg, int value) {
        v3d_UtilMsgThrow(v3d_EngEmpStreamMsg::kIllegalArg, m_context, m_stream.GetName(), m_command->name, arg, value);
    }

    // The stream reports a short read its own way; when its handler lets it return, the command
    // still must not run on the zero bytes it filled in.
    void Exact(int n, void* dest) {
        // Taken before the read, which moves the position and so changes what remains.
        const bool enough = m_stream.GetRemain() >= n;
        m_stream.Read(n, dest);
        if (!enough) Truncated();
    }

    std::uint8_t Byte() {
        std::uint8_t b = 0;
        Exact(1, &b);
        return b;
    }
    std::uint32_t Word() {
        std::uint8_t bytes[4];
        Exact(4, bytes);
        return v3d_UtilDecodeU32BE(bytes);
    }
    template <std::size_t N>
    std::array<float, N> Floats() {
        std::uint8_t bytes[4 * N];
        Exact(static_cast<int>(sizeof bytes), bytes);
        std::array<float, N> values;
        for (std::size_t i = 0; i < N; ++i) values[i] = std::bit_cast<float>(v3d_UtilDecodeU32BE(bytes + 4 * i));
        return values;
    }
    v3d_CUtilStr Text() {
        m_text.clear();
        // Ends even when the zero is absent, because Byte throws once the stream runs out.
        for (std::uint8_t b = Byte(); b != 0; b = Byte()) m_text.push_back(static_cast<char>(b));
        return v3d_CUtilStr(std::string_view(m_text.data(), m_text.size()));
    }
    std::span<const std::byte> Data(std::string_view arg) {
        // A word of 0x80000000 or more turns negative here and is refused with the oversized
        // counts.
        const int count = static_cast<int>(Word());
        if (count < 0 || count > Limits::kMaxParamSize) IllegalArg(arg, count);
        // Checked before the buffer is sized, so a count larger than the rest of the stream
        // allocates nothing.
        if (count > m_stream.GetRemain()) Truncated();
        std::byte* dest = m_fixed.data();
        // Up to 4096 bytes stay in the fixed buffer; 4097 to 65536 go to the heap. The returned
        // span points into one of them, so it holds only until the next Data call or the end of
        // the reader.
        if (count > kFixedDataSize) {
            m_heap.resize(static_cast<std::size_t>(count));
            dest = m_heap.data();
        }
        Exact(count, dest);
        return {dest, static_cast<std::size_t>(count)};
    }

private:
    const v3d_CUtilStr& m_context;
    v3d_CUtilStream& m_stream;
    const CommandInfo* m_command = nullptr;
    std::vector<char, v3d_CUtilMemAllocator<char>> m_text;
    std::array<std::byte, kFixedDataSize> m_fixed;
    std::vector<std::byte, v3d_CUtilMemAllocator<std::byte>> m_heap;
};

// Fills the place of an argument that has no bytes in the stream, so that tuple positions still
// match parameter positions.
struct NoValue {};

// How one argument kind is read (`Held` lives until the call returns) and handed to the operation.
template <v3d_EngEmpArg K>
struct Arg;
// Read takes the bytes and Pass gives the operation its argument. The primary template has no
// body, so a kind without a specialization does not compile.
template <>
struct Arg<Int> {
    using Held = int;
    static int Read(Reader& r, std::string_view) { return static_cast<int>(r.Word()); }
    static int Pass(const Reader&, int v) { return v; }
};
template <>
struct Arg<Float> {
    using Held = float;
    static float Read(Reader& r, std::string_view) { return std::bit_cast<float>(r.Word()); }
    static float Pass(const Reader&, float v) { return v; }
};
template <>
struct Arg<Bool> {
    using Held = bool;
    // Any nonzero byte counts as true, though the writer sends only 1 or 0.
    static bool Read(Reader& r, std::string_view) { return r.Byte() != 0; }
    static bool Pass(const Reader&, bool v) { return v; }
};
template <>
struct Arg<Text> {
    using Held = v3d_CUtilStr;
    static v3d_CUtilStr Read(Reader& r, std::string_view) { return r.Text(); }
    static const v3d_CUtilStr& Pass(const Reader&, const v3d_CUtilStr& v) { return v; }
};
template <>
struct Arg<Context> {
    using Held = NoValue;
    // Consumes no bytes; Pass supplies the caller's context instead.
    static NoValue Read(Reader&, std::string_view) { return {}; }
    static const v3d_CUtilStr& Pass(const Reader& r, NoValue) { return r.GetContext(); }
};
template <>
struct Arg<Transf> {
    using Held = v3d_EngTranslQuatf;
    static v3d_EngTranslQuatf Read(Reader& r, std::string_view) {
        const std::array<float, 7> f = r.Floats<7>();
        return {{f[0], f[1], f[2]}, {f[3], f[4], f[5], f[6]}};
    }
    static const v3d_EngTranslQuatf& Pass(const Reader&, const v3d_EngTranslQuatf& v) { return v; }
};
template <>
struct Arg<Vec3> {
    using Held = v3d_EngVec3f;
    static v3d_EngVec3f Read(Reader& r, std::string_view) {
        const std::array<float, 3> f = r.Floats<3>();
        return {f[0], f[1], f[2]};
    }
    static const v3d_EngVec3f& Pass(const Reader&, const v3d_EngVec3f& v) { return v; }
};
template <>
struct Arg<Bytes> {
    using Held = std::span<const std::byte>;
    static Held Read(Reader& r, std::string_view name) { return r.Data(name); }
    static Held Pass(const Reader&, Held v) { return v; }
};
template <>
struct Arg<Object> {
    using Held = NoValue;
    static NoValue Read(Reader&, std::string_view) { return {}; }
    // The null tells the target that no ready object came with the command.
    static std::nullptr_t Pass(const Reader&, NoValue) { return nullptr; }
};

// Only ints have bounds; floats, bools and texts pass whatever they hold.
template <class Held>
void CheckArg(Reader& r, const ArgInfo& arg, const Held& value) {
    if constexpr (std::is_same_v<Held, int>) {
        if (!InBounds(arg.role, value)) r.IllegalArg(arg.name, value);
    }
}

// A parameter write must end inside the largest block as well.
template <class... Held>
void CheckParamEnd(Reader& r, const CommandInfo& info, const std::tuple<Held...>& held) {
    // Applies to commands with a byte span, and relies on their table order: the offset second,
    // the bytes third. An offset of 65000 with 600 bytes passes both single checks but ends at
    // 65600, beyond 65536, and is refused.
    if constexpr ((std::is_same_v<Held, std::span<const std::byte>> || ...)) {
        const int offset = std::get<1>(held);
        const auto data = std::get<2>(held);
        if (std::int64_t{offset} + static_cast<std::int64_t>(data.size()) > Limits::kMaxParamSize)
            r.IllegalArg(info.args[1].name, offset);
    }
}

// All reading and checking is done before the target is called, so a refused command changes
// nothing there. Since reading comes first, a command that is both cut short and out of range is
// reported as cut short.
template <auto Command, v3d_EngEmpArg... K, std::size_t... I>
void ReadAndCall(Reader& r, v3d_CEngEmpBase& target, const CommandInfo& info, v3d_CEngEmpArgList<K...>,
                 std::index_sequence<I...>) {
    r.SetCommand(info);
    // A braced list reads the arguments in order.
    const std::tuple<typename Arg<K>::Held...> held{Arg<K>::Read(r, info.args[I].name)...};
    (CheckArg(r, info.args[I], std::get<I>(held)), ...);
    CheckParamEnd(r, info, held);
    (target.*Command)(Arg<K>::Pass(r, std::get<I>(held))...);
}

// Finds the command's row and numbers its kinds; decltype(K) serves only to count them.
template <auto Command, v3d_EngEmpArg... K>
void ReadAndCall(Reader& r, v3d_CEngEmpBase& target, int code, v3d_CEngEmpArgList<K...> kinds) {
    ReadAndCall<Command>(r, target, kCommandInfo[static_cast<std::size_t>(code)], kinds,
                         std::index_sequence_for<decltype(K)...>{});
}

}  // namespace

// One body per command: the command byte, then the arguments, with the kind list put in front as a
// tag that selects the encodings. m_stream is used unchecked, so a stream must be set by then.
#define V3D_ENG_EMP_SEND(name, code, R, params, args, kinds)         \
    void v3d_CEngEmpSend::name params {                              \
        Writer out(*m_stream);                                       \
        out.Byte(code);                                              \
        out.Args V3D_ENG_EMP_PREPEND(v3d_CEngEmpArgs::name{}, args); \
    }
// The class declares its overrides from the same table with the same skip, so declarations and
// bodies stay matched.
V3D_ENG_EMP_COMMANDS(V3D_ENG_EMP_SEND, V3D_ENG_EMP_SKIP)
#undef V3D_ENG_EMP_SEND

void EngEmp_ReadCommand(const v3d_CUtilStr& context, v3d_CEngEmpBase& target, v3d_CUtilStream& stream) {
    Reader r(context, stream);
    // Gives the report a name when the stream ends before the command byte, as no command is known
    // yet. It is static because the reader keeps a pointer to it.
    static constexpr CommandInfo kByte{"(command byte)", {}};
    r.SetCommand(kByte);
    const int code = r.Byte();
    switch (code) {
// Two commands sharing a code would be duplicate case labels and not compile.
#define V3D_ENG_EMP_READ(name, code, R, params, args, kinds) \
    case code: return ReadAndCall<&v3d_CEngEmpBase::name>(r, target, code, v3d_CEngEmpArgs::name{});
        V3D_ENG_EMP_COMMANDS(V3D_ENG_EMP_READ, V3D_ENG_EMP_SKIP)
#undef V3D_ENG_EMP_READ
        default: r.IllegalCommand(code);
    }
}

void EngEmp_ReadAllCommands(const v3d_CUtilStr& context, v3d_CEngEmpBase& target, v3d_CUtilStream& stream) {
    // Starts from the beginning wherever the stream stood. The end is tested only between
    // commands, so an empty stream calls nothing, while an end inside a command throws.
    stream.SetPos(0);
    while (!stream.IsAtEnd()) EngEmp_ReadCommand(context, target, stream);
}
