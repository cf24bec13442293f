/// A report of the system: a key, a template text and argument strings; also its one exception type.
///
/// Messages are values; copies share their strings. A report goes to a message handler
/// (util/base/msg_handler.h) with `v3d_UtilMsgInfo` or `v3d_UtilMsgError`; an error without a handler
/// is thrown. Everything thrown is a `v3d_CUtilMsg` (derived messages are thrown as their base part),
/// apart from the out-of-memory hook's `std::bad_alloc`.
///
/// Templates: "[n]" inserts argument n escaped as in a string literal (quotes included), "[#n]" with
/// only backslashes and control characters escaped, and a ":" before the "]" adds ": " behind a
/// non-empty argument ("[0:]", the reporting location by custom). "#" takes the next character
/// literally; every other character is written escaped, so a control character shows as "\n" and so
/// on. A malformed placeholder is dropped without a report.
///
/// Declare a message once, key beside text, next to the code that reports it:
///
///     constexpr v3d_UtilMsgDef kNoTarget{"mod/core/mod_core_lamp.no_target", "[0:]Lamp \"[1]\" has no target."};
///     v3d_UtilMsgError(handler, kNoTarget, info, GetName());
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "util/base/str.h"
#include "util/mem/hooks.h"

class v3d_CUtilMsgHandler;

/// The key and template of one kind of message, as a constant.
struct v3d_UtilMsgDef {
    const char* code;
    const char* text;
};

class v3d_CUtilMsg {
public:
    using Args = std::vector<v3d_CUtilStr, v3d_CUtilMemAllocator<v3d_CUtilStr>>;

    v3d_CUtilMsg() = default;
    v3d_CUtilMsg(v3d_CUtilStr code, v3d_CUtilStr text) : m_Code(std::move(code)), m_Text(std::move(text)) {}
    /// Key and text of the definition, then each argument in order (texts or strings).
    template <class... A>
    explicit v3d_CUtilMsg(const v3d_UtilMsgDef& def, const A&... args) : m_Code(def.code), m_Text(def.text) {
        (AddArg(args), ...);
    }
    v3d_CUtilMsg(const v3d_CUtilMsg&) = default;
    v3d_CUtilMsg(v3d_CUtilMsg&&) noexcept = default;
    v3d_CUtilMsg& operator=(const v3d_CUtilMsg&) = default;
    v3d_CUtilMsg& operator=(v3d_CUtilMsg&&) noexcept = default;
    virtual ~v3d_CUtilMsg();

    /// Empties key, text and arguments.
    void Reset();

    /// Appends one argument, its bytes unchanged; null adds an empty argument.
    void AddArg(const char* text);
    void AddArg(const v3d_CUtilStr& text);
    void AddArg(std::string_view text);
    /// In decimal.
    void AddArg(int value);

    int GetArgCount() const noexcept { return static_cast<int>(m_Args.size()); }
    /// The empty string beyond the last argument.
    v3d_CUtilStr GetArg(int n) const;

    /// The template with its placeholders replaced.
    v3d_CUtilStr FormatText() const;

    /// The key: a source path, a dot and a case ("util/base/util_msgutil.abort"), or a function name.
    v3d_CUtilStr m_Code;
    /// The template with placeholders.
    v3d_CUtilStr m_Text;
    /// Numbered from 0 in the order added; argument 0 is by custom the reporting location.
    Args m_Args;
};

/// Thrown when set-up cannot go on after errors were reported.
class v3d_CUtilMsgAbort : public v3d_CUtilMsg {
public:
    static constexpr v3d_UtilMsgDef kDef{"util/base/util_msgutil.abort", "Aborted due to previous errors."};
    v3d_CUtilMsgAbort() : v3d_CUtilMsg(kDef) {}
};

/// Throws a copy of the message's `v3d_CUtilMsg` part.
[[noreturn]] void v3d_UtilMsgThrow(const v3d_CUtilMsg& msg);
/// Throws `v3d_CUtilMsgAbort` (as a `v3d_CUtilMsg`).
[[noreturn]] void v3d_UtilMsgAbort();

/// The handler's `Info`; nothing without a handler.
void v3d_UtilMsgInfo(v3d_CUtilMsgHandler* handler, const v3d_CUtilMsg& msg);
/// The handler's `Error`; without a handler the message is thrown.
void v3d_UtilMsgError(v3d_CUtilMsgHandler* handler, const v3d_CUtilMsg& msg);

/// The same from a definition and its arguments; the handler is a plain or a counted pointer.
template <class H, class... A>
void v3d_UtilMsgInfo(const H& handler, const v3d_UtilMsgDef& def, const A&... args) {
    v3d_UtilMsgInfo(handler, v3d_CUtilMsg(def, args...));
}
template <class H, class... A>
void v3d_UtilMsgError(const H& handler, const v3d_UtilMsgDef& def, const A&... args) {
    v3d_UtilMsgError(handler, v3d_CUtilMsg(def, args...));
}
/// Throws the message made from the definition and arguments.
template <class... A>
[[noreturn]] void v3d_UtilMsgThrow(const v3d_UtilMsgDef& def, const A&... args) {
    v3d_UtilMsgThrow(v3d_CUtilMsg(def, args...));
}
