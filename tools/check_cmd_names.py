#!/usr/bin/env python3
"""Fails when code under src/ compares a command with a text literal (`cmd == "open"`, `"open" != cmd`,
`strcmp(cmd, "open")`, `cmd.View() == "open"`, ...). A command is a variable or member one of whose
words is "cmd" or "command" (`cmd`, `command`, `m_motionCommand`, `commandName`), or, inside a command
handler (`On...Command`, `On...Input`, a driver's `...Command`), the name parameter it opens with
(`OnInput(std::string_view input)`). An actor lists its commands as the rows of frm/actor/cmd_table.h
(or the handle rows of mod/engbase/cmd_table.h), an interface's handler as its named rows, so that a
name and its meaning are written in one place. Comments are not read.

The files in PENDING still hold the given number of such comparisons, to be moved onto rows: one of them
fails when its number grows, and also when it falls, so that the list stays true (lower the figure, or
drop the file once it reaches 0).

    tools/check_cmd_names.py              checks src/
    tools/check_cmd_names.py --self-test  runs the checker's own tests
"""
import re
import sys
import tempfile
import unittest
from pathlib import Path

# Files still to move onto rows, with the number of comparisons each holds today.
PENDING = {}

_VIEW = r"(?:\s*\.\s*(?:View|GetChars)\s*\(\s*\))?"
_LITERAL = r'(?:std::string_view\s*\(\s*)?"(?:[^"\\\n]|\\.)*"'
_CMP = r"\bstr(?:n?cmp|casecmp|icmp)\s*\(\s*"
_METHOD = r"\s*\.\s*(?:Equals|compare|Compare|starts_with|StartsWith)\s*\(\s*"


def _forms(name):
    """The comparisons of an operand matched by `name` (a pattern with a group `op`) with a literal."""
    operand = name + _VIEW
    return [
        re.compile(operand + r"\s*[!=]=\s*" + _LITERAL),
        re.compile(_LITERAL + r"\s*[!=]=\s*" + operand),
        re.compile(_CMP + operand + r"\s*,\s*" + _LITERAL),
        re.compile(_CMP + _LITERAL + r"\s*,\s*" + operand),
        re.compile(operand + _METHOD + _LITERAL),
    ]


# Any variable or member: it holds a command when one of the words of its name is "cmd" or "command"
# (`cmd`, `command`, `m_motionCommand`, `commandName`, `next_cmd`; not `subcmd` or `commander`).
COMPARISONS = _forms(r"(?<![\w])(?P<op>[A-Za-z_]\w*)")
_WORDS = re.compile(r"[A-Z]+(?![a-z])|[A-Z]?[a-z]+|\d+")
COMMAND_WORDS = {"cmd", "command"}


def names_a_command(identifier):
    """Whether one of the words of the identifier (split at underscores and capitals) names a command."""
    return any(w.lower() in COMMAND_WORDS for w in _WORDS.findall(identifier))


# A command handler under another parameter name: an interface's `OnCommand`, `OnInput`,
# `OnChildCommand`..., or a driver's `Command` / `MouseCommand`, whose first parameter is the name.
_HANDLER = re.compile(r"\b(?:On\w*(?:Command|Input|Cmd)|\w*Command)\s*\(\s*"
                      r"(?:const\s+)?(?:std::string_view|char\s*\*|char\s+const\s*\*|v3d_CFrmCmd|v3d_CUtilStr\s*&)"
                      r"\s*(?:const\s+)?(?P<param>\w+)\s*[,)]")


def _body_end(code, start):
    """The index just after the brace that closes the block opening at `start` (literals are blanked)."""
    depth = 0
    for i in range(start, len(code)):
        if code[i] == "{":
            depth += 1
        elif code[i] == "}":
            depth -= 1
            if depth == 0:
                return i + 1
    return len(code)


def handler_bodies(code):
    """(parameter name, body start, body end) for each command handler defined in the code."""
    blank = _LITERALS.sub(lambda m: '"' + " " * (len(m.group(0)) - 2) + '"', code)
    for m in _HANDLER.finditer(blank):
        # A definition: the parameter list closes, then (after qualifiers) the body opens.
        close = blank.find(")", m.end() - 1)
        after = re.match(r"\s*(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?(?:final\s*)?\{", blank[close + 1:])
        if close < 0 or after is None:
            continue
        start = close + 1 + after.end() - 1
        yield m.group("param"), start, _body_end(blank, start)


# A text literal, a character literal, or a comment (line or block): what the comment stripper skips.
_TOKENS = re.compile(r'"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'|//[^\n]*|/\*.*?\*/', re.S)
# A text or character literal: blanked where the code is read for its braces.
_LITERALS = re.compile(r'"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'')


def without_comments(text):
    """The text with every comment blanked out (its line breaks kept), literals untouched."""

    def blank(m):
        token = m.group(0)
        if token.startswith("//") or token.startswith("/*"):
            return re.sub(r"[^\n]", " ", token)
        return token

    return _TOKENS.sub(blank, text)


def comparisons(text):
    """The line numbers of the comparisons in the text, one for each."""
    code = without_comments(text)
    starts = set()
    for pattern in COMPARISONS:
        starts.update(m.start() for m in pattern.finditer(code) if names_a_command(m.group("op")))
    for param, begin, end in handler_bodies(code):
        for pattern in _forms(r"(?<![\w.>])(?P<op>" + re.escape(param) + r")\b"):
            starts.update(m.start() for m in pattern.finditer(code, begin, end))
    return sorted(code.count("\n", 0, start) + 1 for start in starts)


def check(root, pending):
    """Answers the error lines for the tree under `root` (a src/ folder) and its list of pending files."""
    errors = []
    counts = {}
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        rel = "src/" + path.relative_to(root).as_posix()
        lines = comparisons(path.read_text(errors="replace"))
        counts[rel] = len(lines)
        allowed = pending.get(rel, 0)
        if len(lines) > allowed:
            where = ", ".join(str(n) for n in lines)
            if allowed:
                errors.append(f"{rel}: {len(lines)} comparisons of a command with a text (lines {where}), "
                              f"{allowed} allowed while it waits for its rows")
            else:
                errors.append(f"{rel}:{lines[0]}: a command compared with a text (lines {where}); "
                              "list the command as a row (frm/actor/cmd_table.h)")
    for rel, allowed in sorted(pending.items()):
        have = counts.get(rel, 0)
        if have < allowed:
            errors.append(f"{rel}: {have} comparisons left of the {allowed} listed in tools/check_cmd_names.py; "
                          "lower its figure there" + (" (drop the line)" if have == 0 else ""))
    return errors


def main():
    errors = check(Path(__file__).resolve().parent.parent / "src", PENDING)
    for e in errors:
        print(e)
    if errors:
        print(f"{len(errors)} command name error(s)")
        return 1
    left = sum(PENDING.values())
    print(f"command names: ok ({left} comparison(s) left in {len(PENDING)} listed file(s))")
    return 0


class CheckerTest(unittest.TestCase):
    """Each case lays out a small src/ tree and names the errors it must give."""

    def errors_of(self, files, pending=None):
        with tempfile.TemporaryDirectory() as tmp:
            root = Path(tmp) / "src"
            for rel, text in files.items():
                (root / rel).parent.mkdir(parents=True, exist_ok=True)
                (root / rel).write_text(text)
            return check(root, pending or {})

    def test_every_spelling_of_a_comparison_fails(self):
        cases = [
            'if (cmd == "open") return Open();',
            'if (cmd != "open") return;',
            'if (!(cmd == "open")) return;',
            'const bool store = cmd=="store";',
            'if ("open" == cmd) return;',
            'if (std::strcmp(cmd, "open") == 0) return;',
            'if (strcmp("open", cmd) == 0) return;',
            'if (cmd.View() == "open") return;',
            'if (cmd.GetChars() != "a \\"quoted\\" name") return;',
            'if (cmd == std::string_view("open")) return;',
            'if (cmd.Equals("open")) return;',
            # Any variable or member one of whose words is "cmd" or "command".
            'if (command == "open") return;',
            'if ("open" != command) return;',
            'if (m_motionCommand == "walk") return;',
            'if (commandName.View() == "open") return;',
            'if (next_cmd == "open") return;',
            'if (tab.command == "open") return;',
            'if (m_items[i]->lastCmd == "open") return;',
            'if (strcmp(m_onCmd.GetChars(), "open") == 0) return;',
            'if (command.starts_with("frontend_")) return;',
        ]
        for line in cases:
            with self.subTest(line=line):
                errors = self.errors_of({"mod/core/door.cpp": "void f() {\n    " + line + "\n}\n"})
                self.assertEqual(len(errors), 1)
                self.assertIn("src/mod/core/door.cpp:2: a command compared with a text", errors[0])

    def test_the_name_parameter_of_a_command_handler_is_a_command_in_its_body(self):
        cases = [
            "bool Button::OnInput(std::string_view input) {\n    const char* close = \"}\"; if (input == \"lmb_press\") return true;\n",
            "bool Menu::OnChildCommand(std::string_view name, float value) {\n    if (\"up\" == name) return true;\n",
            "bool OnCommand(const char* name, int value) override {\n    return strcmp(name, \"ok\") == 0;\n",
            "void Wire::Command(std::string_view text) {\n    if (text.View() == \"wire_on\") m_wire = true;\n",
            "void Input::MouseCommand(std::string_view text) noexcept {\n    if (text != \"catch\") return;\n",
        ]
        for head in cases:
            with self.subTest(head=head):
                errors = self.errors_of({"drv/util/wire.cpp": head + "    return;\n}\n"})
                self.assertEqual(len(errors), 1)
                self.assertIn("src/drv/util/wire.cpp:2: a command compared with a text", errors[0])

    def test_rows_comments_other_names_and_named_texts_pass(self):
        text = (
            "// The old form was: if (cmd == \"open\") return Open();\n"
            "/* if (cmd == \"close\") */\n"
            'constexpr Row kRows[] = {{"open", &Open}, {"close", &Close}};\n'
            'const char* hint = "cmd == \\"open\\"";\n'
            'if (name == "open" || kind == "close") return;\n'
            "if (cmd == m_motionCommand || cmd.View() == kObjCall) return;\n"
            "if (subcmd == 1 || commander == \"cap\" || subcommand != \"x\") return;\n"
            # A handler's parameter is a command only inside that handler's body; a declaration has none.
            "bool OnInput(std::string_view input) override;\n"
            "void Command(std::string_view text);\n"
            "bool Screen::OnInput(std::string_view input) {\n"
            "    const char* brace = \"}\";\n"
            "    return input == m_name;\n"
            "}\n"
            "bool Parse(std::string_view input, std::string_view text) {\n"
            '    return input == "open" && text == "close";\n'
            "}\n"
        )
        self.assertEqual(self.errors_of({"game/world/door.cpp": text}), [])

    def test_a_pending_file_may_keep_its_number_and_no_more(self):
        two = 'void f() {\n    if (cmd == "a") return;\n    if (cmd == "b") return;\n}\n'
        self.assertEqual(self.errors_of({"mod/io/input.cpp": two}, {"src/mod/io/input.cpp": 2}), [])
        errors = self.errors_of({"mod/io/input.cpp": two}, {"src/mod/io/input.cpp": 1})
        self.assertEqual(len(errors), 1)
        self.assertIn("2 comparisons of a command with a text (lines 2, 3), 1 allowed", errors[0])

    def test_a_pending_figure_above_what_is_left_fails_so_that_the_list_stays_true(self):
        one = 'void f() {\n    if (cmd == "a") return;\n}\n'
        errors = self.errors_of({"mod/io/input.cpp": one, "mod/io/gone.cpp": ""},
                                {"src/mod/io/input.cpp": 3, "src/mod/io/gone.cpp": 1})
        self.assertEqual(len(errors), 2)
        self.assertIn("src/mod/io/gone.cpp: 0 comparisons left of the 1 listed", errors[0])
        self.assertIn("(drop the line)", errors[0])
        self.assertIn("src/mod/io/input.cpp: 1 comparisons left of the 3 listed", errors[1])


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        unittest.main(argv=sys.argv[:1], verbosity=1)
    sys.exit(main())
