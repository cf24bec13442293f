#!/usr/bin/env python3
"""Fails when a file under src/ lies in a folder that has no rank, includes a higher or sideways layer, or
includes a header outside the C++ standard library anywhere but src/platform; and when a file of src/game
keeps process-wide state outside the game's singletons (game/base/singletons.h): a mutable `static` or
`thread_local` variable in a function, or a mutable variable at namespace scope. Such a variable that must
stay says why on its line or in the comment just above it: `// process-wide: <why>`.

    tools/check_layers.py              checks src/
    tools/check_layers.py --self-test  runs the checker's own tests
"""
import re
import sys
import tempfile
import unittest
from pathlib import Path

# Lowest first. A path belongs to the longest prefix listed; it may include its own layer and lower ranks.
LAYERS = [
    ("platform", 0),
    ("util", 1),
    ("comp", 2),
    ("frm/actor", 3),
    ("drv/interf", 4),
    ("eng/interf", 5),
    # Driver utilities serve the engine as well as the drivers: above the interfaces, below both.
    ("drv/util", 5.5),
    ("eng", 6),
    ("drv", 6),
    ("frm/eng", 6),
    # Render modules: shaders built on the render framework's paint passes and jobs.
    ("eng/shader_std", 6.5),
    ("eng/special", 6.5),
    ("eng/shvol", 6.5),
    ("mod", 7),
    # The game: game/base is its floor; a folder may include its own rank and those below.
    ("game/base", 8.0),
    ("game/world", 8.1),
    ("game/action", 8.2),
    ("game/nav", 8.25),
    ("game/anim", 8.3),
    ("game/input", 8.3),
    ("game/sound", 8.35),
    ("game/render", 8.4),
    # The location set-up prepares the world's sound, preloads and model bundle and clears the render
    # layer's effects when a location goes.
    ("game/location", 8.42),
    # The game's shader module draws through game/render and reads the positioned objects of game/world.
    ("game/shader", 8.45),
    ("game/gui", 8.5),
    # The preferences read and write the settings of input, sound, texts and saves.
    ("game/prefs", 8.52),
    # Videos play into textures whose device sides the interface renderer's view contexts hold.
    ("game/video", 8.53),
    ("game/focus", 8.55),
    # The inventory model and its display: above the focus's interaction tables, below the characters,
    # whose controller hands the main character's inventory to the display.
    ("game/inventory", 8.57),
    ("game/character", 8.6),
    ("game/camera", 8.7),
    ("game/story", 8.8),
    ("game/frontend", 8.9),
    ("app", 9),
]

STANDARD = set("""
algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono cinttypes
climits clocale cmath codecvt compare complex concepts condition_variable coroutine csetjmp csignal cstdarg
cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque exception execution expected
filesystem format forward_list fstream functional future initializer_list iomanip ios iosfwd iostream istream
iterator latch limits list locale map memory memory_resource mutex new numbers numeric optional ostream
queue random ranges ratio regex scoped_allocator semaphore set shared_mutex source_location span sstream stack
stdexcept stop_token streambuf string string_view syncstream system_error thread tuple type_traits typeindex
typeinfo unordered_map unordered_set utility valarray variant vector version
""".split())

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)

# The folders whose process-wide state lives in named singletons.
STATE_ROOTS = ("game/",)
ALLOW_STATE = re.compile(r"//\s*process-wide:\s*\S")
# Namespace-scope statements that declare no variable.
NOT_A_VARIABLE = re.compile(r'^(?:(?:using|typedef|template|static_assert|friend|namespace|class|struct|union|enum)\b'
                            r'|extern\s*"|extern\s+template\b|\[\[)')


def layer_of(rel):
    best = None
    for prefix, rank in LAYERS:
        if rel == prefix or rel.startswith(prefix + "/"):
            if best is None or len(prefix) > len(best[0]):
                best = (prefix, rank)
    return best


def check(root):
    """Answers the error lines for the tree under `root` (a src/ folder)."""
    errors = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        rel = path.relative_to(root).as_posix()
        own = layer_of(rel)
        # Files directly in src/ (the shared precompiled header) belong to no layer.
        if own is None and "/" in rel:
            errors.append(f"src/{rel}: its folder {rel.rsplit('/', 1)[0]} has no rank in tools/check_layers.py")
            continue
        text = path.read_text(errors="replace")
        for m in INCLUDE.finditer(text):
            kind, name = m.groups()
            line = text.count("\n", 0, m.start()) + 1
            where = f"src/{rel}:{line}"
            if kind == "<":
                if name not in STANDARD and (own is None or own[0] != "platform"):
                    errors.append(f"{where}: <{name}> outside src/platform")
                continue
            target = layer_of(name)
            if target is None or own is None:
                if not (root / name).exists() and not (path.parent / name).exists():
                    errors.append(f'{where}: "{name}" is not a path under src/')
                elif own is None and target is not None:
                    errors.append(f'{where}: a file outside every layer may not include {target[0]} ("{name}")')
                continue
            if target[0] != own[0] and target[1] >= own[1]:
                errors.append(f'{where}: layer {own[0]} may not include {target[0]} ("{name}")')
    return errors


def blank_comments_and_literals(text):
    """The text with comments, string and character literals blanked out; lines and columns stay."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i) or (c == "#" and (i == 0 or text[i - 1] == "\n")):
            end = text.find("\n", i)
            end = n if end < 0 else end
            # A preprocessor line may go on with a backslash.
            while c == "#" and end < n and end > 0 and text[end - 1] == "\\":
                nxt = text.find("\n", end + 1)
                end = n if nxt < 0 else nxt
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.find("(", i)
            delim = text[i + 2:open_paren]
            end = text.find(")" + delim + '"', open_paren)
            end = n if end < 0 else end + len(delim) + 2
            out.append('"' + re.sub(r"[^\n]", " ", text[i + 1:end - 1]) + '"')
            i = end
        elif c in "\"'" and not (c == "'" and i > 0 and text[i - 1].isalnum()):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (min(j, n) - i - 1) + (c if j < n else ""))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def strip_template_head(head):
    """`head` without a leading `template <...>` list."""
    m = re.match(r"\s*template\s*<", head)
    if not m:
        return head
    depth, i = 1, m.end()
    while i < len(head) and depth:
        depth += {"<": 1, ">": -1}.get(head[i], 0)
        i += 1
    return head[i:]


def is_mutable(head):
    """Whether the declaration `head` (its words up to the name) declares a variable that may change."""
    bare = head
    while True:  # template arguments say nothing of the variable's own constness
        shorter = re.sub(r"<[^<>]*>", "", bare)
        if shorter == bare:
            break
        bare = shorter
    words = re.findall(r"[A-Za-z_]\w*|\*|&", bare)
    if "constexpr" in words:
        return False
    if "*" in words:
        last = len(words) - 1 - words[::-1].index("*")
        return "const" not in words[last:]
    return "const" not in words


def head_of(code, start):
    """The declaration from `start` up to its initialiser, its array bounds or its end."""
    m = re.compile(r"[=;{(\[]").search(code, start)
    return code[start:m.start() if m else len(code)]


def brace_kind(before):
    """What a `{` opens, from the statement text before it: namespace, class, function or block."""
    head = strip_template_head(before).strip()
    if not head:
        return "block"
    if re.search(r"\bnamespace\b", head) or re.match(r'extern\s*"', head):
        return "namespace"
    if re.match(r"(?:typedef\s+)?(?:class|struct|union|enum)\b", head) and "(" not in head:
        return "class"
    depth0 = re.sub(r"<[^<>]*>", "", head)
    eq, paren = depth0.find("="), depth0.find("(")
    if paren >= 0 and (eq < 0 or paren < eq):
        return "function"
    return "init"


def state_errors(rel, text):
    """The mutable process-wide variables of one file that say nothing of why they stay."""
    code = blank_comments_and_literals(text)
    lines = text.split("\n")
    errors = []

    def report(pos, end, what):
        first, last = code.count("\n", 0, pos), code.count("\n", 0, end)
        said = [lines[k] for k in range(first, min(last, len(lines) - 1) + 1)]
        above = first - 1
        while above >= 0 and lines[above].lstrip().startswith("//"):
            said.append(lines[above])
            above -= 1
        if any(ALLOW_STATE.search(line) for line in said):
            return
        errors.append(f"src/{rel}:{first + 1}: {what} outside the game's singletons (game/base/singletons.h)")

    scopes = []  # the kinds of the open braces
    statement = 0  # where the current statement began
    i, n = 0, len(code)
    token = re.compile(r"[{};]|\b(?:static|thread_local)\b")
    while True:
        m = token.search(code, i)
        if not m:
            break
        t = m.group()
        inner = scopes[-1] if scopes else "namespace"
        if t == "{":
            kind = brace_kind(code[statement:m.start()])
            if inner == "init":
                kind = "init"
            elif inner in ("function", "block"):
                kind = "class" if kind == "class" else "block"
            scopes.append(kind)
            if kind != "init":  # a statement goes on past its initialiser
                statement = m.end()
        elif t == "}":
            kind = scopes.pop() if scopes else "namespace"
            if kind != "init":
                statement = m.end()
        elif t == ";":
            if inner == "namespace":
                decl = strip_template_head(code[statement:m.start()]).strip()
                if decl and not NOT_A_VARIABLE.match(decl) and not code[statement:m.start()].lstrip().startswith(
                        "template"):
                    head = head_of(code, statement)
                    is_function = "(" in re.sub(r"<[^<>]*>", "", code[statement:m.start()].split("=")[0])
                    if not is_function and is_mutable(head):
                        report(statement + len(code[statement:m.start()]) - len(code[statement:m.start()].lstrip()),
                               m.start(), "a mutable namespace-scope variable")
            if inner != "init":
                statement = m.end()
        elif inner in ("function", "block") and not re.search(r"\b(?:static|thread_local)\s*$", code[:m.start()]):
            head = head_of(code, m.start())
            end = code.find(";", m.start())
            if is_mutable(head):
                report(m.start(), end if end >= 0 else n, f"a mutable function-local {t}")
        i = m.end()
    return errors


def check_state(root):
    errors = []
    for path in sorted(root.rglob("*")):
        rel = path.relative_to(root).as_posix()
        if path.suffix in (".h", ".cpp") and rel.startswith(STATE_ROOTS):
            errors += state_errors(rel, path.read_text(errors="replace"))
    return errors


def main():
    src = Path(__file__).resolve().parent.parent / "src"
    errors = check(src) + check_state(src)
    for e in errors:
        print(e)
    if errors:
        print(f"{len(errors)} layering or state error(s)")
        return 1
    print("layering: ok")
    return 0


class CheckerTest(unittest.TestCase):
    """Each case lays out a small src/ tree and names the errors it must give."""

    def errors_of(self, files):
        with tempfile.TemporaryDirectory() as tmp:
            root = Path(tmp) / "src"
            for rel, text in files.items():
                (root / rel).parent.mkdir(parents=True, exist_ok=True)
                (root / rel).write_text(text)
            return check(root) + check_state(root)

    def test_an_unranked_folder_fails_even_where_a_ranked_one_would_pass(self):
        tree = {"app/shell/program.h": "", "game/combat/fight.cpp": '#include "app/shell/program.h"\n'}
        errors = self.errors_of(tree)
        self.assertEqual(len(errors), 1)
        self.assertIn("game/combat has no rank", errors[0])

    def test_a_ranked_folder_that_includes_upwards_fails(self):
        tree = {"app/shell/program.h": "", "game/base/ports.cpp": '#include "app/shell/program.h"\n'}
        errors = self.errors_of(tree)
        self.assertEqual(len(errors), 1)
        self.assertIn("layer game/base may not include app", errors[0])

    def test_downward_and_standard_includes_pass(self):
        tree = {
            "util/str.h": "#include <string>\n",
            "game/world/object.cpp": '#include "util/str.h"\n#include <vector>\n',
            "precompiled.h": "#include <string>\n",
        }
        self.assertEqual(self.errors_of(tree), [])

    def test_a_system_header_outside_the_platform_fails(self):
        errors = self.errors_of({"platform/window.cpp": "#include <SDL2/SDL.h>\n",
                                 "eng/scene.cpp": "#include <GL/gl.h>\n"})
        self.assertEqual(len(errors), 1)
        self.assertIn("<GL/gl.h> outside src/platform", errors[0])

    def test_a_ranked_folder_without_files_is_no_error(self):
        self.assertEqual(self.errors_of({}), [])

    def test_mutable_process_wide_state_in_the_game_fails(self):
        tree = {
            "game/sound/mixer.cpp": (
                "namespace {\n"
                "int g_count = 0;\n"
                "const char* g_name = \"a\";\n"
                "}  // namespace\n"
                "State& TheState() {\n"
                "    static State state;\n"
                "    if (x) { thread_local int depth{0}; }\n"
                "    return state;\n"
                "}\n"
                "struct Holder {\n"
                "    int Get() { static std::vector<int> cache(3); return cache[0]; }\n"
                "};\n"
            ),
            "game/base/values.h": "inline int g_frames = 0;\n",
        }
        errors = self.errors_of(tree)
        lines = [e.split(": ")[0] for e in errors]
        self.assertEqual(lines, ["src/game/base/values.h:1", "src/game/sound/mixer.cpp:2", "src/game/sound/mixer.cpp:3",
                                 "src/game/sound/mixer.cpp:6", "src/game/sound/mixer.cpp:7",
                                 "src/game/sound/mixer.cpp:11"])
        self.assertIn("namespace-scope variable", errors[1])
        self.assertIn("function-local static", errors[3])
        self.assertIn("function-local thread_local", errors[4])

    def test_constants_functions_members_and_said_reasons_pass(self):
        tree = {
            "game/world/table.cpp": (
                "#include <array>\n"
                "#define STATIC static int\n"
                "namespace {\n"
                "constexpr int kCount = 3;\n"
                "// process-wide: the list of releases itself, which\n"
                "// the release runs\n"
                "std::vector<void (*)()> g_releases;\n"
                "const char* const kName = \"static int x;\";\n"
                "const std::array<int, 2> kPair{1, 2};\n"
                "const auto kPick = [](int v) { static_cast<void>(v); return 1; };\n"
                "const std::array<int, kCount * 2> kGrid{};\n"
                "extern template class std::vector<int>;\n"
                "static int Twice(int v) { return 2 * v; }\n"
                "int Once(int v);\n"
                "using Row = int;\n"
                "enum class Kind { A, B };\n"
                "std::mutex& Lock() {\n"
                "    static std::mutex lock;  // process-wide: the mixer thread may take it after the release\n"
                "    static const std::string info(\"x\");\n"
                "    static constexpr int kRows[] = {1, 2};\n"
                "    /* static int hidden; */\n"
                "    return lock;\n"
                "}\n"
                "}  // namespace\n"
                "template <class T>\n"
                "class Single {\n"
                "public:\n"
                "    static T* Get() { return s_live; }\n"
                "    static inline T* s_live = nullptr;\n"
                "};\n"
                "Table::Table() : m_rows{1, 2} {}\n"
                "const Table kTable;\n"
            ),
            "app/main.cpp": "int g_state = 0;\nvoid F() { static int n; }\n",
        }
        self.assertEqual(self.errors_of(tree), [])


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        unittest.main(argv=sys.argv[:1], verbosity=1)
    sys.exit(main())
