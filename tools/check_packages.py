#!/usr/bin/env python3
"""Checks tools/packages.txt against what the project really uses on this Debian machine.

Used files come from three places:
  included  the system headers of every compiled file (`ninja -t deps` of each configured build),
  linked    the shared libraries of the built programs and tests (`ldd`),
  run       the commands that ./play, ./test, .ci/* and the scripts under tests/ and bench/ start, the
            programs and files that the C++ sources start or read by absolute path or through `Shell`,
            what the build's own find_* calls found (the CMake cache's VORAK_* entries, the compiler, the
            generator, pkg-config), and the few libraries that are loaded at run time without showing in
            `ldd` (LOADED below).
Each file is mapped to its Debian package with `dpkg -S`. A used package must be listed, or be pulled in
by a listed package through Depends and Pre-Depends (Recommends are not counted: apt may be told to skip
them), or belong to the base system (Essential or Priority required, which every Debian system has).
A used package that is none of these fails the check; a listed package that brings nothing used beyond
the base system is a warning.

    tools/check_packages.py [BUILD_DIR...]     (default: build/debug, build/release and build/clang, where configured)
    tools/check_packages.py --self-test
"""
import os
import re
import shutil
import subprocess
import sys
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

# Started by the shell scripts; their words are searched for commands on this PATH.
SCRIPTS = ["play", "test", ".ci/*", "tests/**/*.sh", "bench/**/*.sh"]
SCRIPT_PATH = "/usr/sbin:/usr/bin:/sbin:/bin"

# C++ sources that may start programs or read system files.
SOURCES = ["src", "tests", "bench", "tools"]

# Loaded by a library at run time, so not in `ldd`: file and why.
LOADED = {
    "/usr/lib/x86_64-linux-gnu/libGL.so.1": "OpenGL, loaded by SDL when the window is made",
    "/usr/lib/x86_64-linux-gnu/libGLX_mesa.so.0": "Mesa's GLX, loaded by libGL for an X display",
    "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so": "Mesa's software rasteriser, loaded by GLX without a graphics card",
}

# Words of the scripts that are commands but not the project's to install: word and why.
NOT_OURS = {
    "sudo": "only a user who is not root needs it, to install the list itself",
}

# Shell keywords and builtins: a file of the same name on the PATH is not what runs.
BUILTINS = set("""
cd echo exec exit export false kill printf pwd read set shift test trap true type wait local declare
if then else elif fi for while do done case esac in function return break continue
""".split())


def Run(args, **kwargs):
    """Standard output of a command that must succeed."""
    return subprocess.run(args, check=True, capture_output=True, text=True, **kwargs).stdout


# ---- What is used ------------------------------------------------------------------------------------


def Outside(path, trees):
    """Whether a file lies outside the source and build trees, so that a package must bring it."""
    return not any(path == t or path.startswith(t + "/") for t in trees)


def IncludedFiles(build, trees):
    """System headers that the build's dependency files record."""
    files = set()
    for line in Run(["ninja", "-C", str(build), "-t", "deps"]).splitlines():
        if line.startswith("    "):
            path = os.path.normpath(line.strip())
            if path.startswith("/") and Outside(path, trees):
                files.add(path)
    return files


def ElfFiles(build):
    """The built programs, tests and shared libraries (CMake's own probes left out)."""
    for dirpath, dirnames, filenames in os.walk(build):
        dirnames[:] = [d for d in dirnames if d != "CMakeFiles"]
        for name in filenames:
            path = os.path.join(dirpath, name)
            if os.path.islink(path) or not (os.access(path, os.X_OK) or ".so" in name):
                continue
            with open(path, "rb") as f:
                if f.read(4) == b"\x7fELF":
                    yield path


def LinkedFiles(build):
    """Libraries that the built programs load, and the names that `ldd` could not find."""
    files, missing = set(), set()
    for elf in ElfFiles(build):
        out = subprocess.run(["ldd", elf], capture_output=True, text=True).stdout
        for line in out.splitlines():
            m = re.match(r"\s*(\S+) => (\S+)", line)
            if m and m.group(2) == "not":
                missing.add(f"{m.group(1)} (needed by {os.path.relpath(elf, ROOT)})")
            elif m and m.group(2).startswith("/"):
                files.add(os.path.normpath(m.group(2)))
            elif re.match(r"\s*/\S+ \(", line):
                files.add(os.path.normpath(line.split()[0]))
    return files, missing


def ScriptWords(text):
    """Words of a shell script outside comments that may name a command."""
    words = set()
    for line in text.splitlines():
        line = re.sub(r"(^|\s)#.*", "", line)
        for word in re.split(r"[\s;|&()`$\"'{}<>=\[\],]+", line):
            if re.fullmatch(r"[A-Za-z][\w.+-]*", word) and word not in BUILTINS:
                words.add(word)
    return words


def ScriptCommands(text):
    """Commands on the PATH that a script's words name, each with its file."""
    found = {}
    for word in ScriptWords(text):
        path = shutil.which(word, path=SCRIPT_PATH)
        if path:
            found[word] = path
    return found


def SourceRuns(text):
    """Absolute system paths and `Shell` commands that a C++ source names."""
    paths = set(re.findall(r'"(/usr/(?:s?bin|share|lib)/[^"\s]+)"', text))
    commands = set(re.findall(r'Shell\([^,()]*,\s*"([A-Za-z][\w.+-]*)', text))
    if re.search(r"\bXdo\(", text):
        commands.add("xdotool")
    return paths, commands


def CacheFiles(build):
    """What the build's find_* calls found (VORAK_*), the compiler, the generator and pkg-config."""
    files = set()
    cache = Path(build) / "CMakeCache.txt"
    names = r"VORAK_\w+|CMAKE_CXX_COMPILER|CMAKE_MAKE_PROGRAM|PKG_CONFIG_EXECUTABLE"
    wanted = re.compile(rf"({names}):(FILEPATH|PATH)=(/.+)")
    for line in cache.read_text().splitlines():
        m = wanted.fullmatch(line)
        if m and os.path.isfile(m.group(3)):
            files.add(os.path.normpath(m.group(3)))
    return files


def SourceDir(build):
    """The source tree that a build was configured from."""
    m = re.search(r"^CMAKE_HOME_DIRECTORY:INTERNAL=(.+)$", (Path(build) / "CMakeCache.txt").read_text(), re.M)
    return os.path.normpath(m.group(1)) if m else str(ROOT)


def UsedFiles(builds):
    """Every used system file with the first reason found, and the libraries that no path could be found for."""
    trees = [str(ROOT)] + [str(Path(b).resolve()) for b in builds] + [SourceDir(b) for b in builds]
    used, missing = {}, set()

    def Use(path, why):
        used.setdefault(path, why)

    for build in builds:
        rel = os.path.relpath(build, ROOT)
        for f in IncludedFiles(build, trees):
            Use(f, f"included in {rel}")
        linked, lost = LinkedFiles(build)
        missing |= lost
        for f in linked:
            Use(f, f"linked in {rel}")
        for f in CacheFiles(build):
            Use(f, f"found by the configuration of {rel}")
    for pattern in SCRIPTS:
        for script in sorted(ROOT.glob(pattern)):
            if not script.is_file():
                continue
            for word, path in ScriptCommands(script.read_text()).items():
                if word not in NOT_OURS:
                    Use(path, f"run by {script.relative_to(ROOT)}")
    for top in SOURCES:
        for source in sorted((ROOT / top).rglob("*")):
            if source.suffix not in (".cpp", ".h") or not source.is_file():
                continue
            paths, commands = SourceRuns(source.read_text(errors="replace"))
            for p in paths:
                if os.path.exists(p):
                    Use(os.path.normpath(p), f"named by {source.relative_to(ROOT)}")
                else:
                    missing.add(f"{p} (named by {source.relative_to(ROOT)})")
            for c in commands:
                path = shutil.which(c, path=SCRIPT_PATH)
                if path:
                    Use(path, f"run by {source.relative_to(ROOT)}")
                else:
                    missing.add(f"{c} (run by {source.relative_to(ROOT)})")
    for path, why in LOADED.items():
        if os.path.exists(path):
            Use(path, why)
        else:
            missing.add(f"{path} ({why})")
    return used, missing


# ---- Files to packages, and what a list pulls in ---------------------------------------------------


def Candidates(path):
    """Names under which dpkg may know a file: as given, resolved, and with or without the merged /usr."""
    names = [path, os.path.realpath(path)]
    for name in list(names):
        if name.startswith("/usr/"):
            names.append(name[4:])
        else:
            names.append("/usr" + name)
    return list(dict.fromkeys(names))


def Owners(paths):
    """Package of each file that dpkg knows; a file of several packages takes the first."""
    wanted = {}
    for path in paths:
        for name in Candidates(path):
            wanted.setdefault(name, [])
            wanted[name].append(path)
    out = subprocess.run(["dpkg", "-S", *wanted], capture_output=True, text=True).stdout
    found = {}
    for line in out.splitlines():
        if line.startswith("diversion "):
            continue
        packages, _, name = line.partition(": ")
        for path in wanted.get(name, []):
            found.setdefault(path, packages.split(",")[0].strip().split(":")[0])
    return found


def Installed():
    """Installed packages: name to (the names of the dependency alternatives, provided names, base)."""
    fmt = "${Package}\t${Status}\t${Essential}\t${Priority}\t${Provides}\t${Pre-Depends}, ${Depends}\n"
    packages = {}
    for line in Run(["dpkg-query", "-W", "-f", fmt]).splitlines():
        name, status, essential, priority, provides, depends = line.split("\t")
        if not status.endswith(" installed"):
            continue
        groups = []
        for group in depends.split(","):
            alternatives = [re.split(r"[\s(:]", a.strip(), maxsplit=1)[0] for a in group.split("|")]
            alternatives = [a for a in alternatives if a]
            if alternatives:
                groups.append(alternatives)
        provided = [re.split(r"[\s(:]", p.strip(), maxsplit=1)[0] for p in provides.split(",") if p.strip()]
        packages[name] = (groups, provided, essential == "yes" or priority == "required")
    return packages


def Closure(roots, packages):
    """The packages that installing the roots brings: for each dependency the first alternative that
    is installed, or the installed packages that provide it."""
    providers = {}
    for name, (_, provided, _) in packages.items():
        for p in provided:
            providers.setdefault(p, []).append(name)
    seen, todo = set(), [r for r in roots if r in packages]
    while todo:
        name = todo.pop()
        if name in seen:
            continue
        seen.add(name)
        for group in packages[name][0]:
            for alternative in group:
                if alternative in packages:
                    todo.append(alternative)
                    break
                if alternative in providers:
                    todo.extend(providers[alternative])
                    break
    return seen


def Judge(used, owners, listed, packages):
    """Errors and warnings of the check.

    used: file -> why; owners: file -> package; listed: the list's packages in order;
    packages: as Installed() answers."""
    errors, warnings = [], []
    base = Closure([n for n, (_, _, b) in packages.items() if b], packages)
    covers = {name: Closure([name], packages) for name in listed}
    brought = set().union(*covers.values()) if covers else set()
    gaps = {}
    for path, why in sorted(used.items()):
        if path not in owners:
            errors.append(f"{path} ({why}) belongs to no Debian package: a fresh machine will not have it")
            continue
        package = owners[path]
        if package not in brought and package not in base:
            gaps.setdefault(package, (path, why))
    for package, (path, why) in sorted(gaps.items()):
        errors.append(f"package {package} is used but neither listed nor pulled in by a listed one: {path} ({why})")
    users = set(owners[p] for p in used if p in owners)
    for name in listed:
        if name not in packages:
            warnings.append(f"listed package {name} is not installed here, so its use cannot be checked")
        elif not ((covers[name] - base) & users):
            warnings.append(f"listed package {name} is used by nothing that was checked")
    return errors, warnings


def Listed(path):
    return [line.strip() for line in path.read_text().splitlines() if line.strip() and not line.startswith("#")]


def Main(args):
    builds = [Path(a).resolve() for a in args] or [
        ROOT / "build" / p for p in ("debug", "release", "clang") if (ROOT / "build" / p / "build.ninja").exists()
    ]
    if not builds:
        print("check_packages: no configured build (run ./test first)", file=sys.stderr)
        return 1
    used, missing = UsedFiles(builds)
    owners = Owners(used)
    errors, warnings = Judge(used, owners, Listed(ROOT / "tools" / "packages.txt"), Installed())
    errors += [f"used but not found on this machine: {m}" for m in sorted(missing)]
    for w in warnings:
        print(f"check_packages: warning: {w}")
    for e in errors:
        print(f"check_packages: error: {e}", file=sys.stderr)
    print(f"check_packages: {len(used)} system files of {len(set(owners.values()))} packages checked "
          f"in {', '.join(os.path.relpath(b, ROOT) for b in builds)}: {len(errors)} errors, {len(warnings)} warnings")
    if errors:
        print("check_packages: add each missing package to tools/packages.txt, with why", file=sys.stderr)
    return 1 if errors else 0


# ---- Its own test, on a made-up machine -------------------------------------------------------------


class JudgeTest(unittest.TestCase):
    # Dependencies, provided names and base; "mesa-dri" is reached through the virtual "gl-driver".
    PACKAGES = {
        "libc6": ([], [], True),
        "libdev": ([["liblib"], ["libc6"]], [], False),
        "liblib": ([["missing-alt", "gl-driver"]], [], False),
        "mesa-dri": ([], ["gl-driver"], False),
        "tool": ([["libc6"]], [], False),
        "unlisted": ([], [], False),
        "second-alt": ([], [], False),
        "choice": ([["liblib", "second-alt"]], [], False),
    }

    def Judge(self, used, listed):
        owners = {path: package for path, (package, _) in used.items()}
        files = {path: why for path, (_, why) in used.items()}
        return Judge(files, owners, listed, self.PACKAGES)

    def test_covered_through_depends_provides_and_base(self):
        errors, warnings = self.Judge(
            {"/usr/include/x.h": ("libdev", "included"), "/usr/lib/liblib.so": ("liblib", "linked"),
             "/usr/lib/dri.so": ("mesa-dri", "loaded"), "/lib/libc.so.6": ("libc6", "linked")},
            ["libdev"])
        self.assertEqual((errors, warnings), ([], []))

    def test_used_package_not_listed_is_an_error_naming_file_and_reason(self):
        errors, _ = self.Judge({"/usr/bin/u": ("unlisted", "run by play")}, ["tool"])
        self.assertEqual(len(errors), 1)
        self.assertIn("unlisted", errors[0])
        self.assertIn("/usr/bin/u (run by play)", errors[0])

    def test_file_of_no_package_is_an_error(self):
        owners = {}
        errors, _ = Judge({"/usr/local/bin/x": "run by test"}, owners, [], self.PACKAGES)
        self.assertEqual(len(errors), 1)
        self.assertIn("no Debian package", errors[0])

    def test_only_the_first_installed_alternative_counts(self):
        errors, _ = self.Judge({"/usr/bin/s": ("second-alt", "run")}, ["choice"])
        self.assertEqual(len(errors), 1)

    def test_unused_and_uninstalled_listed_packages_are_warnings(self):
        # "tool" pulls in the used libc6, but that comes with the base system anyway.
        errors, warnings = self.Judge({"/usr/bin/u": ("unlisted", "run"), "/lib/libc.so.6": ("libc6", "linked")},
                                      ["unlisted", "tool", "absent"])
        self.assertEqual(errors, [])
        self.assertEqual(len(warnings), 2)
        self.assertIn("tool is used by nothing", warnings[0])
        self.assertIn("absent is not installed", warnings[1])


class ScanTest(unittest.TestCase):
    def test_script_words_skip_comments_builtins_and_options(self):
        words = ScriptWords('# convert here is a comment\nexec "$x" | xdotool key --window a=b # zip\n'
                            'cmake --build --preset release -j "$jobs"\n')
        self.assertEqual(words, {"xdotool", "key", "a", "b", "cmake", "release", "jobs", "x"})

    def test_sources_name_paths_and_shell_commands(self):
        paths, commands = SourceRuns('execl("/usr/bin/Xvfb", "Xvfb");\nShell(s_display, "xdotool search x");\n'
                                     'const char* k = "/usr/share/fonts/a.ttf"; Xdo("key");')
        self.assertEqual(paths, {"/usr/bin/Xvfb", "/usr/share/fonts/a.ttf"})
        self.assertEqual(commands, {"xdotool"})

    def test_candidates_cover_the_merged_usr(self):
        self.assertIn("/usr/lib/x86_64-linux-gnu/libc.so.6", Candidates("/lib/x86_64-linux-gnu/libc.so.6"))
        self.assertIn("/lib/x86_64-linux-gnu/libm.so.6", Candidates("/usr/lib/x86_64-linux-gnu/libm.so.6"))


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        unittest.main(argv=sys.argv[:1], verbosity=1)
    sys.exit(Main(sys.argv[1:]))
