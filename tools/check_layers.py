#!/usr/bin/env python3
"""Fails when a file under src/ includes a higher or sideways layer, or when code outside
src/platform includes a header that is not part of the C++ standard library."""
import re
import sys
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
    ("game/character", 8.6),
    ("game/camera", 8.7),
    ("game/focus", 8.55),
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


def main():
    root = Path(__file__).resolve().parent.parent / "src"
    errors = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        rel = path.relative_to(root).as_posix()
        own = layer_of(rel)
        for m in INCLUDE.finditer(path.read_text(errors="replace")):
            kind, name = m.groups()
            line = path.read_text(errors="replace").count("\n", 0, m.start()) + 1
            where = f"src/{rel}:{line}"
            if kind == "<":
                if name not in STANDARD and own and own[0] != "platform":
                    errors.append(f"{where}: <{name}> outside src/platform")
                continue
            target = layer_of(name)
            if target is None or own is None:
                if not (root / name).exists() and not (path.parent / name).exists():
                    errors.append(f'{where}: "{name}" is not a path under src/')
                continue
            if target[0] != own[0] and target[1] >= own[1]:
                errors.append(f'{where}: layer {own[0]} may not include {target[0]} ("{name}")')
    for e in errors:
        print(e)
    if errors:
        print(f"{len(errors)} layering error(s)")
        return 1
    print("layering: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
