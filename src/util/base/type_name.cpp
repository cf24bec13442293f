/*
 * Turns the encoded name of a type into readable text with a recursive-descent parser that reads
 * the input once, from left to right. Each parsing method consumes its part, writes the result to
 * out and answers false on a form it does not know; callers pass that failure straight up. Names,
 * pointers, qualified types and template instances are stored in m_subs as they are completed, and
 * later back-references pick them by index. The order of these insertions must therefore match the
 * encoding exactly.
 */
#include "util/base/type_name.h"

#include <string>
#include <string_view>
#include <vector>

#include "util/mem/hooks.h"

// The encoded form is the one of the Itanium C++ ABI, which g++ and clang use on every platform
// the engine runs on. Only the part that names types of objects is read here.

namespace {

using Text = std::basic_string<char, std::char_traits<char>, v3d_CUtilMemAllocator<char>>;

struct Builtin {
    char code;
    const char* name;
};

constexpr Builtin kBuiltins[] = {
    {'v', "void"},
    {'b', "bool"},
    {'c', "char"},
    {'a', "signed char"},
    {'h', "unsigned char"},
    {'s', "short"},
    {'t', "unsigned short"},
    {'i', "int"},
    {'j', "unsigned int"},
    {'l', "long"},
    {'m', "unsigned long"},
    {'x', "long long"},
    {'y', "unsigned long long"},
    {'n', "__int128"},
    {'o', "unsigned __int128"},
    {'f', "float"},
    {'d', "double"},
    {'e', "long double"},
    {'w', "wchar_t"},
};

// The codes are lower-case letters, so none clashes with the digits and capital letters that open
// the other forms.
const char* BuiltinName(char code) {
    for (const Builtin& b : kBuiltins) {
        if (b.code == code) return b.name;
    }
    return nullptr;
}

/// Suffixes of integer literals in template arguments, as the encoded type asks for them.
const char* LiteralSuffix(char code) {
    switch (code) {
        case 'i': return "";
        case 'j': return "u";
        case 'l': return "l";
        case 'm': return "ul";
        case 'x': return "ll";
        case 'y': return "ull";
        default: return nullptr;
    }
}

// One object serves one Run: position, depth and table carry over from call to call and are not
// reset. The input is only viewed, so it must outlive the object.
class Demangler {
public:
    explicit Demangler(std::string_view in) : m_in(in) {}

    // Bytes left over mean that the input was not understood, even if a type was read at its
    // front.
    bool Run(Text& out) { return Type(out) && m_pos == m_in.size(); }

private:
    // Nested pointers and template arguments all recurse through Type, so this bounds the stack
    // for any input.
    static constexpr int kMaxDepth = 64;

    // A zero byte stands for the end of the input, so callers can test characters without checking
    // the length.
    char Peek(std::size_t ahead = 0) const { return m_pos + ahead < m_in.size() ? m_in[m_pos + ahead] : '\0'; }
    bool Take(char c) {
        if (Peek() != c) return false;
        ++m_pos;
        return true;
    }

    bool Type(Text& out) {
        // The count is not lowered again on this path, which does no harm because the failure ends
        // the whole run.
        if (++m_depth > kMaxDepth) return false;
        const bool ok = TypeBody(out);
        --m_depth;
        return ok;
    }

    bool TypeBody(Text& out) {
        const char c = Peek();
        if (const char* builtin = BuiltinName(c)) {
            ++m_pos;
            out = builtin;
            return true;
        }
        if (c == 'D') return Extended(out);
        if (c == 'P' || c == 'R' || c == 'O') {
            ++m_pos;
            if (!Type(out)) return false;
            out += c == 'P' ? "*" : c == 'R' ? "&" : "&&";
            // Pushed after the inner type has pushed its own entries. "PKc" stores "char const" as
            // entry 0 and "char const*" as entry 1; the plain "char" gets no entry, as built-in
            // types are not numbered.
            m_subs.push_back(out);
            return true;
        }
        if (c == 'K' || c == 'V') {
            // One step takes both qualifiers, so a const volatile type makes a single table entry.
            const bool isVolatile = Take('V');
            const bool isConst = Take('K');
            if (!Type(out)) return false;
            if (isConst) out += " const";
            if (isVolatile) out += " volatile";
            m_subs.push_back(out);
            return true;
        }
        return Name(out);
    }

    bool Extended(Text& out) {
        const char c = Peek(1);
        const char* name = c == 's'   ? "char16_t"
                           : c == 'i' ? "char32_t"
                           : c == 'u' ? "char8_t"
                           : c == 'n' ? "decltype(nullptr)"
                                      : nullptr;
        if (name == nullptr) return false;
        m_pos += 2;
        out = name;
        return true;
    }

    /// A class or enum name, possibly nested, possibly with template arguments.
    bool Name(Text& out) {
        if (Take('N')) return Nested(out);
        if (Peek() == 'S') {
            bool candidate = false;
            if (!Substitution(out, candidate)) return false;
            // A back-reference is in the table already; storing it twice would shift the later
            // indexes.
            if (candidate) m_subs.push_back(out);
        } else {
            if (!SourceName(out)) return false;
            m_subs.push_back(out);
        }
        if (Peek() == 'I') {
            if (!TemplateArgs(out)) return false;
            // The template and its instance are separate entries. "St6vectorIiSaIiEE" stores
            // "std::vector", then "std::allocator<int>", then the whole vector type.
            m_subs.push_back(out);
        }
        return true;
    }

    // Reads components up to the closing "E" and stores each longer prefix. "N2ns5OuterIiE5InnerE"
    // adds "ns", "ns::Outer", "ns::Outer<int>" and "ns::Outer<int>::Inner". At the end of the
    // input SourceName fails, which ends the loop.
    bool Nested(Text& out) {
        out.clear();
        while (!Take('E')) {
            if (Peek() == 'S') {
                bool candidate = false;
                Text prefix;
                // A substitution can only open the name, so one behind another component is
                // refused.
                if (!out.empty() || !Substitution(prefix, candidate)) return false;
                out = prefix;
                if (candidate) m_subs.push_back(out);
            } else if (Peek() == 'I') {
                if (out.empty() || !TemplateArgs(out)) return false;
                m_subs.push_back(out);
            } else {
                Text id;
                if (!SourceName(id)) return false;
                out = out.empty() ? id : out + "::" + id;
                m_subs.push_back(out);
            }
        }
        return !out.empty();
    }

    /// "St" and the names after it, the abbreviations of the standard library, and back-references.
    /// candidate tells whether the result enters the table of back-references.
    bool Substitution(Text& out, bool& candidate) {
        ++m_pos;  // the "S"
        candidate = false;
        const char c = Peek();
        if (c == 't') {
            ++m_pos;
            // "St" alone opens the prefix of a nested name.
            if (Peek() < '0' || Peek() > '9') {
                out = "std";
                return true;
            }
            Text id;
            if (!SourceName(id)) return false;
            out = "std::" + id;
            candidate = true;
            return true;
        }
        const char* abbreviation = c == 'a'   ? "std::allocator"
                                   : c == 'b' ? "std::basic_string"
                                   : c == 's' ? "std::string"
                                   : c == 'i' ? "std::istream"
                                   : c == 'o' ? "std::ostream"
                                   : c == 'd' ? "std::iostream"
                                              : nullptr;
        if (abbreviation != nullptr) {
            ++m_pos;
            out = abbreviation;
            return true;
        }
        // "S_" means entry 0, and a base-36 number counts on from 1: "S0_" is entry 1, "SA_" is
        // entry 11.
        std::size_t index = 0;
        if (!Take('_')) {
            std::size_t seq = 0;
            for (;;) {
                const char d = Peek();
                if (d >= '0' && d <= '9') {
                    seq = seq * 36 + static_cast<std::size_t>(d - '0');
                } else if (d >= 'A' && d <= 'Z') {
                    seq = seq * 36 + static_cast<std::size_t>(d - 'A' + 10);
                } else {
                    break;
                }
                ++m_pos;
                // Checked after each digit, so a long run of digits is refused before seq can
                // overflow.
                if (seq > m_subs.size()) return false;
            }
            if (!Take('_')) return false;
            index = seq + 1;
        }
        if (index >= m_subs.size()) return false;
        out = m_subs[index];
        return true;
    }

    bool SourceName(Text& out) {
        std::size_t length = 0;
        bool digits = false;
        while (Peek() >= '0' && Peek() <= '9') {
            length = length * 10 + static_cast<std::size_t>(Peek() - '0');
            digits = true;
            ++m_pos;
            // Stops a huge length before the multiplication can overflow; the test behind the loop
            // then compares it with the bytes really left.
            if (length > m_in.size()) return false;
        }
        if (!digits || length == 0 || length > m_in.size() - m_pos) return false;
        const std::string_view id = m_in.substr(m_pos, length);
        m_pos += length;
        // The encoding gives an unnamed namespace a reserved name: "12_GLOBAL__N_1" becomes
        // "(anonymous namespace)".
        out = id.starts_with("_GLOBAL__N") ? Text("(anonymous namespace)") : Text(id);
        return true;
    }

    // Appends to the template name already in out, while each argument is parsed into a text of
    // its own because Type overwrites its target.
    bool TemplateArgs(Text& out) {
        ++m_pos;  // the "I"
        out += '<';
        bool first = true;
        while (!Take('E')) {
            if (Peek() == '\0') return false;
            if (!first) out += ", ";
            first = false;
            Text arg;
            if (Peek() == 'L') {
                if (!Literal(arg)) return false;
            } else if (!Type(arg)) {
                return false;
            }
            out += arg;
        }
        // Keeps two closing brackets apart, as in "std::allocator<int> >".
        if (out.back() == '>') out += ' ';
        out += '>';
        return true;
    }

    // Reads type, sign, digits and "E": "Lj8E" gives "8u", "Lin5E" gives "-5" and "Lb1E" gives
    // "true". A built-in type without a suffix is written as a cast, so "Lc65E" gives "(char)65".
    bool Literal(Text& out) {
        ++m_pos;  // the "L"
        const char type = Peek();
        ++m_pos;
        const bool negative = Take('n');
        Text value;
        while (Peek() >= '0' && Peek() <= '9') value += m_in[m_pos++];
        if (value.empty() || !Take('E')) return false;
        if (type == 'b' && !negative && (value == "0" || value == "1")) {
            out = value == "1" ? "true" : "false";
            return true;
        }
        const char* suffix = LiteralSuffix(type);
        const char* builtin = BuiltinName(type);
        if (builtin == nullptr) return false;
        out.clear();
        if (suffix == nullptr) out = Text("(") + builtin + ")";
        if (negative) out += '-';
        out += value;
        if (suffix != nullptr) out += suffix;
        return true;
    }

    std::string_view m_in;
    std::size_t m_pos = 0;
    int m_depth = 0;
    std::vector<Text, v3d_CUtilMemAllocator<Text>> m_subs;
};

}  // namespace

v3d_CUtilStr v3d_UtilDemangleTypeName(const char* encoded) {
    if (encoded == nullptr) return {};
    // Some platforms mark names of local linkage with a leading "*".
    std::string_view in(encoded);
    if (in.starts_with('*')) in.remove_prefix(1);
    Text out;
    // A failed run may leave half a name in out, so the answer is then taken from the input,
    // without the leading "*".
    if (!Demangler(in).Run(out)) return v3d_CUtilStr(in);
    return v3d_CUtilStr(std::string_view(out));
}

v3d_CUtilStr v3d_UtilTypeName(const std::type_info& type) {
    return v3d_UtilDemangleTypeName(type.name());
}
