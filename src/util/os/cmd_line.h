/// The words of a command line, from which options (a word matching a wildcard pattern, followed by
/// its value) are taken out and positional arguments are read as integers, floats or strings.
///
/// Words that do not parse as numbers, and options given twice, are reported as errors to the
/// handler (thrown without one); the operation then answers its fallback (0, or the value found).
#pragma once

#include <span>
#include <string_view>

#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/array.h"

class v3d_CUtilCmdLine {
public:
    explicit v3d_CUtilCmdLine(v3d_CUtilMsgHandler* handler = nullptr) : m_handler(handler) {}
    /// The words in order, without the program's name (so `argv + 1`).
    v3d_CUtilCmdLine(v3d_CUtilMsgHandler* handler, std::span<const char* const> words);

    void SetHandler(v3d_CUtilMsgHandler* handler) { m_handler = handler; }
    void AddArg(const v3d_CUtilStr& word) { m_args.PushBack(word); }

    int GetArgCount() const { return m_args.GetCount(); }
    /// The word at index, the empty string outside the list.
    v3d_CUtilStr GetArg(int index) const;
    /// The word as a number with nothing behind it; 0 when missing or (reported) malformed.
    int GetArgInt(int index);
    float GetArgFloat(int index);

    /// Takes every word that matches the pattern out of the list together with the word after it,
    /// and answers the value that followed the last match (empty when there is none).
    v3d_CUtilStr ExtractOption(std::string_view pattern);
    /// The option's value as a number; 0 when the option is absent or (reported) its value malformed.
    int ExtractOptionInt(std::string_view pattern);
    float ExtractOptionFloat(std::string_view pattern);

private:
    struct Option {
        bool found = false;
        v3d_CUtilStr name;
        v3d_CUtilStr value;
    };
    Option TakeOption(std::string_view pattern);

    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilArray<v3d_CUtilStr> m_args;
};
