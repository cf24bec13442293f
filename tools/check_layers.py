#!/usr/bin/env python3
"""Fails when a file under src/ lies in a folder that has no rank, includes a higher or sideways layer, or
includes a header outside the C++ standard library anywhere but src/platform.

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


def main():
    errors = check(Path(__file__).resolve().parent.parent / "src")
    for e in errors:
        print(e)
    if errors:
        print(f"{len(errors)} layering error(s)")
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
            return check(root)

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


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        unittest.main(argv=sys.argv[:1], verbosity=1)
    sys.exit(main())
