#!/usr/bin/env python3
"""Fails when code under src/ compares an actor's command with a text literal (`cmd == "open"`,
`"open" != cmd`, `strcmp(cmd, "open")`, `cmd.View() == "open"`, ...). An actor lists its commands as the
rows of frm/actor/cmd_table.h (or the handle rows of mod/engbase/cmd_table.h), so that a name and its
meaning are written in one place. Comments are not read.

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

_NAME = r"\bcmd\b(?:\s*\.\s*(?:View|GetChars)\s*\(\s*\))?"
_LITERAL = r'(?:std::string_view\s*\(\s*)?"(?:[^"\\\n]|\\.)*"'
COMPARISONS = [
    re.compile(_NAME + r"\s*[!=]=\s*" + _LITERAL),
    re.compile(_LITERAL + r"\s*[!=]=\s*" + _NAME),
    re.compile(r"\bstr(?:n?cmp|casecmp|icmp)\s*\(\s*" + _NAME + r"\s*,\s*" + _LITERAL),
    re.compile(r"\bstr(?:n?cmp|casecmp|icmp)\s*\(\s*" + _LITERAL + r"\s*,\s*" + _NAME),
    re.compile(_NAME + r"\s*\.\s*(?:Equals|compare|Compare|starts_with|StartsWith)\s*\(\s*" + _LITERAL),
]

# A text literal, a character literal, or a comment (line or block): what the comment stripper skips.
_TOKENS = re.compile(r'"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'|//[^\n]*|/\*.*?\*/', re.S)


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
    found = []
    for pattern in COMPARISONS:
        for m in pattern.finditer(code):
            found.append(code.count("\n", 0, m.start()) + 1)
    return sorted(found)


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
        ]
        for line in cases:
            with self.subTest(line=line):
                errors = self.errors_of({"mod/core/door.cpp": "void f() {\n    " + line + "\n}\n"})
                self.assertEqual(len(errors), 1)
                self.assertIn("src/mod/core/door.cpp:2: a command compared with a text", errors[0])

    def test_rows_comments_other_names_and_named_texts_pass(self):
        text = (
            "// The old form was: if (cmd == \"open\") return Open();\n"
            "/* if (cmd == \"close\") */\n"
            'constexpr Row kRows[] = {{"open", &Open}, {"close", &Close}};\n'
            'const char* hint = "cmd == \\"open\\"";\n'
            'if (name == "open" || command == "close") return;\n'
            "if (cmd == m_motionCommand || cmd.View() == kObjCall) return;\n"
            "if (subcmd == 1) return;\n"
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
