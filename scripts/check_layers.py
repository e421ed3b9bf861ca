#!/usr/bin/env python3
"""Checks the #include lines of the sources against the layer order of the game.

    platform/core            includes no other folder of the project
    platform/<service>       includes platform/ only
    game folders             include platform/ (not the window and GL renderer of platform/render,
                             not another folder's detail/) and the game folders below them in the
                             declared order (PELLWORTH_GAME_FOLDERS in cmake/Layers.cmake); never
                             SDL, Bullet, Recast/Detour, SQLite or GL headers
    app/, bench/, fuzz/      include anything but tests/
    tests/<folder>/...       follow the rule of <folder>, except that the tests of a game folder
                             may include any game folder (they set their scenes up with the real
                             level director and flow controller); tests/e2e follows app/

Each library (pellworth_library in the CMakeLists.txt of platform/*, the game folders and app/)
must link the libraries its files include, PUBLIC those its headers include, and no other.

Every problem is printed as "file:line: message"; the exit status is 1 when there is any.
Usage: check_layers.py [--root DIR]  (default: the repository holding this script)
"""

import argparse
import os
import re
import sys

SOURCE_EXTENSIONS = (".h", ".hpp", ".cpp", ".cc", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# Third-party headers only the platform may see.
ENGINE_HEADERS = re.compile(
    r"^(SDL2?/|SDL[_.]|btBullet|bullet/|BulletCollision/|BulletDynamics/|LinearMath/|"
    r"Recast|Detour|DetourCrowd|recastnavigation/|sqlite3|GL/|GLES\d*/|EGL/|KHR/)")
# Folders scanned (tests/layers/fixtures holds the check's own sample trees).
SCANNED = ("platform", "app", "bench", "fuzz", "tests")
SKIPPED = (os.path.join("tests", "layers", "fixtures"),)
# tests/ folders that are not a source folder's tests.
TEST_LIKE_APP = ("e2e",)


def read_game_order(root):
    path = os.path.join(root, "cmake", "Layers.cmake")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    m = re.search(r"set\(\s*PELLWORTH_GAME_FOLDERS\s+([^)]*)\)", text)
    if not m:
        sys.exit(f"{path}: no set(PELLWORTH_GAME_FOLDERS ...)")
    return re.sub(r"#[^\n]*", "", m.group(1)).split()


def read_visual_headers(root):
    """The headers of platform/render that belong to pw_visual (the components the game sees)."""
    path = os.path.join(root, "platform", "render", "CMakeLists.txt")
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except OSError:
        return set()
    m = re.search(r"pellworth_library\(\s*pw_visual\s+SOURCES\s+(.*?)(PUBLIC_DEPS|PRIVATE_DEPS|\))", text, re.S)
    if not m:
        sys.exit(f"{path}: no pw_visual library")
    return {os.path.splitext(s)[0] + ".h" for s in m.group(1).split()}


class Rules:
    def __init__(self, root):
        self.order = read_game_order(root)
        self.visual = read_visual_headers(root)

    def layer_of(self, rel):
        """('platform', service) / ('game', folder) / ('app', top) for a path inside the tree."""
        parts = rel.split("/")
        top = parts[0]
        if top == "platform" and len(parts) > 2:
            return ("platform", parts[1])
        if top in self.order:
            return ("game", top)
        if top in ("app", "bench", "fuzz"):
            return ("app", top)
        if top == "tests" and len(parts) > 2:
            if parts[1] in TEST_LIKE_APP:
                return ("app", "tests")
            return self.layer_of("/".join(parts[1:]))
        return None

    def check(self, src, angle, target):
        """The reason `src` may not include `target`, or None."""
        kind, name = self.layer_of(src)
        if angle:
            if kind in ("platform", "game") and name != "render" and ENGINE_HEADERS.match(target):
                if kind == "game":
                    return f"game folder {name}/ includes the engine's library header <{target}>"
                if name == "core":
                    return f"platform/core includes the engine's library header <{target}>"
            return None
        parts = target.split("/")
        if len(parts) < 2:
            return None  # a file beside the source
        top = parts[0]
        if top == "tests":
            if not src.startswith("tests/"):
                return f"{src.split('/')[0]}/ includes the test helper {target}"
            helper = self.layer_of(target)
            if helper is None or helper[0] == "app" or kind == "app":
                return None
            reason = self.check(src, False, "/".join(target.split("/")[1:]))
            return f"{reason} (test helper {target})" if reason else None
        target_layer = self.layer_of(target)
        if target_layer is None:
            return None
        tkind, tname = target_layer
        if "detail" in parts[:-1] and not src.startswith("/".join(parts[: parts.index("detail")]) + "/") \
                and not src.startswith("tests/" + "/".join(parts[: parts.index("detail")]) + "/"):
            return f"{target} is the internals of another folder"
        if kind == "app":
            return None
        if tkind == "app":
            return f"{self.describe(kind, name)} includes {target} (app/ is the top)"
        if kind == "platform":
            if tkind == "game":
                return f"platform/{name} includes the game folder {tname}/ ({target})"
            if name == "core" and tname != "core":
                return f"platform/core includes platform/{tname} ({target}); core is the bottom"
            return None
        # A game folder.
        if tkind == "platform":
            if tname == "render" and parts[-1] not in self.visual:
                return f"game folder {name}/ includes the window and renderer ({target}); only pw_visual is the game's"
            return None
        if self.order.index(tname) > self.order.index(name) and not src.startswith("tests/"):
            below = ", ".join(self.order[: self.order.index(name)]) or "none"
            return f"game folder {name}/ includes {target} of {tname}/, which is above it (below {name}/: {below})"
        return None

    @staticmethod
    def describe(kind, name):
        return f"platform/{name}" if kind == "platform" else f"{name}/"


LIBRARY = re.compile(r"pellworth_library\(\s*(\w+)(.*?)\)", re.S)


class Library:
    def __init__(self, name, folder, cmake, line, args):
        self.name, self.folder, self.cmake, self.line = name, folder, cmake, line
        self.sources, self.public, self.private = [], set(), set()
        target = None
        for word in args.split():
            if word in ("SOURCES", "PUBLIC_DEPS", "PRIVATE_DEPS"):
                target = word
            elif target == "SOURCES":
                self.sources.append(word)
            elif target == "PUBLIC_DEPS":
                self.public.add(word)
            elif target == "PRIVATE_DEPS":
                self.private.add(word)


def read_libraries(root, order):
    """The pellworth_library() calls of platform/*, the game folders and app/."""
    libraries = []
    folders = [os.path.join("platform", d) for d in sorted(os.listdir(os.path.join(root, "platform")))
               if os.path.isdir(os.path.join(root, "platform", d))] if os.path.isdir(os.path.join(root, "platform")) else []
    for folder in folders + order + ["app"]:
        cmake = os.path.join(root, folder, "CMakeLists.txt")
        if not os.path.isfile(cmake):
            continue
        with open(cmake, encoding="utf-8") as f:
            text = f.read()
        for m in LIBRARY.finditer(text):
            line = text.count("\n", 0, m.start()) + 1
            libraries.append(Library(m.group(1), folder.replace(os.sep, "/"), f"{folder}/CMakeLists.txt".replace(os.sep, "/"),
                                     line, re.sub(r"#[^\n]*", "", m.group(2))))
    return libraries


def owner_of(path, libraries):
    """The library a project file belongs to: the one listing its source (a header goes with its
    .cpp), else the only library of its folder, else the only one with sources beside it; None
    when that is not clear."""
    folder, name = os.path.split(path)
    stem = os.path.splitext(path)[0]
    here = [lib for lib in libraries if folder == lib.folder or folder.startswith(lib.folder + "/")]
    for lib in here:
        if any(os.path.splitext(f"{lib.folder}/{s}")[0] == stem for s in lib.sources):
            return lib
    if len(here) == 1:
        return here[0]
    # A header of its own (no .cpp beside it) goes with the one library that has sources in its folder.
    beside = [lib for lib in here if any(os.path.dirname(f"{lib.folder}/{s}") == folder for s in lib.sources)]
    return beside[0] if len(beside) == 1 else None


def check_links(root, libraries, report):
    """Each library links what its files include: PUBLIC what its headers include, and nothing more."""
    by_name = {lib.name: lib for lib in libraries}
    files = {}
    for lib in libraries:
        for dirpath, _, filenames in os.walk(os.path.join(root, lib.folder)):
            for fn in sorted(filenames):
                rel = os.path.relpath(os.path.join(dirpath, fn), root).replace(os.sep, "/")
                if fn.endswith(SOURCE_EXTENSIONS) and owner_of(rel, libraries) is lib:
                    files.setdefault(lib.name, []).append(rel)
    for lib in libraries:
        used, used_by_headers = set(), set()
        for rel in files.get(lib.name, []):
            header = rel.endswith((".h", ".hpp", ".inl"))
            with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m or m.group(1) != '"':
                        continue
                    other = owner_of(m.group(2), libraries) if os.path.isfile(os.path.join(root, m.group(2))) else None
                    if other is None or other is lib:
                        continue
                    used.add(other.name)
                    if header:
                        used_by_headers.add(other.name)
                    if other.name not in lib.public | lib.private:
                        report(f"{rel}:{number}: includes {m.group(2)} of {other.name}, which {lib.name} does not link")
                    elif header and other.name not in lib.public:
                        report(f"{rel}:{number}: the header includes {m.group(2)} of {other.name}, which {lib.name} links PRIVATE")
        for dep in sorted((lib.public | lib.private) & set(by_name)):
            if dep not in used:
                report(f"{lib.cmake}:{lib.line}: {lib.name} links {dep} but includes nothing of it")
            elif dep in lib.public and dep not in used_by_headers:
                report(f"{lib.cmake}:{lib.line}: {lib.name} links {dep} PUBLIC but only its sources include it")


def sources(root, order):
    for top in list(SCANNED) + order:
        base = os.path.join(root, top)
        for dirpath, dirnames, filenames in os.walk(base):
            rel_dir = os.path.relpath(dirpath, root)
            dirnames[:] = sorted(d for d in dirnames
                                 if os.path.join(rel_dir, d) not in SKIPPED and d != "build")
            for fn in sorted(filenames):
                if fn.endswith(SOURCE_EXTENSIONS):
                    yield os.path.relpath(os.path.join(dirpath, fn), root).replace(os.sep, "/")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    args = parser.parse_args()
    rules = Rules(args.root)
    problems = 0
    checked = 0

    def report(text):
        nonlocal problems
        print(text)
        problems += 1

    for rel in sources(args.root, rules.order):
        if rules.layer_of(rel) is None:
            continue
        checked += 1
        with open(os.path.join(args.root, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                reason = rules.check(rel, m.group(1) == "<", m.group(2))
                if reason:
                    report(f"{rel}:{number}: {reason}")
    check_links(args.root, read_libraries(args.root, rules.order), report)
    if problems:
        print(f"{problems} problem{'s' if problems != 1 else ''} with the layers ({checked} files checked)")
        return 1
    print(f"layers: {checked} files checked, no include crosses the layers and every library links what it includes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
