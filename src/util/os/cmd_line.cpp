/*
 * Keeps the words in one list that shrinks as options are taken out. The ExtractOption functions
 * share TakeOption, which removes the matching words with their values, and then convert the value
 * if a number is wanted. Positions shift with each removal, so positional arguments should be read
 * after the options have been extracted.
 */
#include "util/os/cmd_line.h"

#include "util/base/msg.h"
#include "util/base/number_text.h"
#include "util/pattern/wildcard.h"

namespace {

// All four syntax errors share the integer argument's key; the texts tell them apart.
constexpr v3d_UtilMsgDef kArgInt{"util/os/util_cmdline.syntax_int",
                                 "Syntax error in integer command line argument [0]."};
constexpr v3d_UtilMsgDef kArgFloat{"util/os/util_cmdline.syntax_int",
                                   "Syntax error in float command line argument [0]."};
constexpr v3d_UtilMsgDef kOptionInt{"util/os/util_cmdline.syntax_int",
                                    "Syntax error in integer command line option \"[0]\"."};
constexpr v3d_UtilMsgDef kOptionFloat{"util/os/util_cmdline.syntax_int",
                                      "Syntax error in float command line option \"[0]\"."};
constexpr v3d_UtilMsgDef kOptionTwice{"util/os/util_cmdline.option_twice", "Option \"[0]\" found twice."};

}  // namespace

v3d_CUtilCmdLine::v3d_CUtilCmdLine(v3d_CUtilMsgHandler* handler, std::span<const char* const> words)
    : m_handler(handler) {
    m_args.SetCapacity(static_cast<int>(words.size()));
    for (const char* word : words) m_args.PushBack(v3d_CUtilStr(word));
}

v3d_CUtilStr v3d_CUtilCmdLine::GetArg(int index) const {
    return m_args.IsValidIdx(index) ? m_args.GetAt(index) : v3d_CUtilStr();
}

// A missing word gives 0 silently, while a malformed one is reported first. The message names the
// position, counted from 0, not the word.
int v3d_CUtilCmdLine::GetArgInt(int index) {
    if (!m_args.IsValidIdx(index)) return 0;
    int value = 0;
    if (v3d_UtilStrToInt(value, m_args[index])) return value;
    v3d_UtilMsgError(m_handler.Get(), kArgInt, v3d_UtilIntToStr(index));
    return 0;
}

float v3d_CUtilCmdLine::GetArgFloat(int index) {
    if (!m_args.IsValidIdx(index)) return 0.0f;
    float value = 0.0f;
    if (v3d_UtilStrToFloat(value, m_args[index])) return value;
    v3d_UtilMsgError(m_handler.Get(), kArgFloat, v3d_UtilIntToStr(index));
    return 0.0f;
}

// With pattern "-w", the words "-w 5 -w 7 a" leave only "a" and answer 7, with one error. The word
// after a match is taken as its value without being tested, even if it looks like an option.
v3d_CUtilCmdLine::Option v3d_CUtilCmdLine::TakeOption(std::string_view pattern) {
    Option option;
    int matches = 0;
    const v3d_CUtilStr noInfo;
    for (int i = 0; i < m_args.GetCount();) {
        if (!v3d_UtilWildcardMatch(m_handler.Get(), noInfo, pattern, m_args[i].View())) {
            ++i;
            continue;
        }
        ++matches;
        option.found = true;
        option.name = m_args[i];
        // Read before the removal below, which shifts the later words down.
        option.value = GetArg(i + 1);
        // The walk goes on with the word that moves into the option's place.
        m_args.RemoveRange(i, 2);
    }
    // Reported once after the walk, however many matches there were, so the words are already gone
    // from the list if this throws.
    if (matches > 1) v3d_UtilMsgError(m_handler.Get(), kOptionTwice, pattern);
    return option;
}

v3d_CUtilStr v3d_CUtilCmdLine::ExtractOption(std::string_view pattern) {
    return TakeOption(pattern).value;
}

int v3d_CUtilCmdLine::ExtractOptionInt(std::string_view pattern) {
    const Option option = TakeOption(pattern);
    if (!option.found) return 0;
    int value = 0;
    if (v3d_UtilStrToInt(value, option.value)) return value;
    // Names the word that matched, since the pattern may contain wildcards.
    v3d_UtilMsgError(m_handler.Get(), kOptionInt, option.name);
    return 0;
}

float v3d_CUtilCmdLine::ExtractOptionFloat(std::string_view pattern) {
    const Option option = TakeOption(pattern);
    // Tells an absent option, which is no error, from one whose value does not parse.
    if (!option.found) return 0.0f;
    float value = 0.0f;
    if (v3d_UtilStrToFloat(value, option.value)) return value;
    v3d_UtilMsgError(m_handler.Get(), kOptionFloat, option.name);
    return 0.0f;
}
