#!/usr/bin/env python3
"""Checks that every #include of the project points down its layers and stays inside what the
including target links.

    scripts/check-layers.py [BUILD_DIR]      (default: build/default, configured)

A module is a folder (LAYERS below, bottom first) built as one target with an include root of
its own (cmake/Modules.cmake): others spell its headers <name/X.h>, and the root is seen only by
targets that link the module. The targets, their sources and their include paths come from the
build's CMake file API. Every source of every target is followed through the headers it
includes, each include resolved as the compiler resolves it for that target; every header of a
module is also read with its module's own target. A finding is printed as FILE:LINE: what is
wrong, and the exit status is 1:
  - an include that points upward or sideways: a module includes one of its own layer or above;
  - an include of the extension's internals (host/, views/, nightstand/) from outside the
    extension: the simulator and the pane meet it through its contract (host/contract) only;
  - an include of a header of a module that the target does not link (it would not compile);
  - a module's header reached by a relative path ("../x/X.h") or through an include path that is
    not that module's root, or spelled through another module's root (<host/contract/X.h>);
  - a folder with C++ sources that is in no layer, or a module that no target builds.
"""
import json
import os
import re
import subprocess
import sys
from pathlib import Path

# Bottom first; a module may include modules of lower layers only.
LAYERS = [
    ["platform/runtime"],
    ["platform/foundation"],
    ["platform/uikit"],
    ["platform/colorpicker", "platform/progress"],
    ["platform/render", "platform/prefixui"],
    ["platform/springboard"],
    ["host/contract"],
    ["host", "prefs"],
    ["views"],
    ["nightstand"],
    ["sim/scenario", "sim/inspect", "sim/pictures", "sim/layout"],
    ["sim/settings"],
    ["sim/run"],
    ["sim/serve", "sim/soak", "sim/report"],
    ["sim"],
]
# The extension's internals, included from inside the extension only.
SEALED = {"host", "views", "nightstand"}
EXTENSION = {"host/contract", "host", "views", "nightstand"}
# Folders of code that uses the modules without being one: anything they link they may include.
CONSUMERS = ["tests", "bench", "tools"]

SOURCE_SUFFIXES = {".cpp", ".cc", ".c", ".h", ".hpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def is_within(path, folder):
    return path == folder or folder in path.parents


class Tree:
    """The source tree's modules, and the include roots of a build."""

    def __init__(self, source, build):
        self.source = Path(source).resolve()
        self.build = Path(build).resolve()
        self.level = {m: i for i, layer in enumerate(LAYERS) for m in layer}
        self.folders = sorted(self.level, key=lambda m: -len(m))  # longest first

    def module_of(self, path):
        """The module owning a file (a path relative to the source tree), or None."""
        rel = path.relative_to(self.source).as_posix() if path.is_absolute() else path.as_posix()
        for m in self.folders:
            if rel == m or rel.startswith(m + "/"):
                return m
        return None

    def root_name(self, include_dir):
        """The module spelling whose include root `include_dir` is, or None."""
        d = Path(include_dir)
        if d.parent == self.build / "include":
            return d.name
        return None

    def spelled_module(self, name):
        """The module whose include root is <build>/include/NAME, or None."""
        link = self.build / "include" / name / name
        if not link.is_symlink() and not link.is_dir():
            return None
        return self.module_of(link.resolve()) if is_within(link.resolve(), self.source) else None


def includes_of(path):
    try:
        text = path.read_text(errors="replace")
    except OSError:
        return []
    found = []
    for n, line in enumerate(text.splitlines(), 1):
        m = INCLUDE.match(line)
        if m:
            found.append((n, m.group(1), m.group(2)))
    return found


class Checker:
    def __init__(self, tree, targets):
        """targets: [{"name", "sources": [{"path": Path, "includes": [Path]}]}]"""
        self.tree = tree
        self.targets = targets
        self.findings = set()
        self.seen = set()
        self.includes_checked = 0

    def report(self, path, line, message):
        rel = path.relative_to(self.tree.source) if is_within(path, self.tree.source) else path
        self.findings.add((str(rel), line, message))

    def run(self):
        primary = self.primary_targets()
        for t in self.targets:
            for s in t["sources"]:
                self.visit(t["name"], s["path"], s["includes"], primary)
        # A module's headers with its own target, whether or not a source includes them.
        for module, (target, includes) in primary.items():
            for header in sorted((self.tree.source / module).rglob("*")):
                if header.suffix in {".h", ".hpp"} and self.tree.module_of(header) == module:
                    self.visit(target, header.resolve(), includes, primary)
        self.check_coverage(primary)
        return sorted(self.findings)

    def primary_targets(self):
        """Each module's own target: the one that compiles most of the module's sources."""
        counts = {}
        for t in self.targets:
            for s in t["sources"]:
                if not is_within(s["path"], self.tree.source):
                    continue
                m = self.tree.module_of(s["path"])
                if m:
                    counts.setdefault(m, {}).setdefault(t["name"], [0, s["includes"]])[0] += 1
        primary = {}
        for m, by_target in counts.items():
            name, (_, includes) = max(by_target.items(), key=lambda kv: (kv[1][0], kv[0]))
            primary[m] = (name, includes)
        return primary

    def check_coverage(self, primary):
        for folder, _, files in os.walk(self.tree.source):
            here = Path(folder)
            rel = here.relative_to(self.tree.source).as_posix()
            if rel == "." or rel.split("/")[0] in CONSUMERS or rel.split("/")[0].startswith(("build", ".")):
                continue
            if not any(Path(f).suffix in SOURCE_SUFFIXES for f in files):
                continue
            module = self.tree.module_of(here)
            if module is None:
                self.report(here, 0, "holds C++ sources but is in no layer of scripts/check-layers.py")
            elif module not in primary and any(Path(f).suffix in {".cpp", ".cc", ".c"} for f in files) \
                    and rel == module:
                self.report(here, 0, f"{module} is a module, but no target of the build compiles it")

    def visit(self, target, path, includes, primary):
        key = (target, path)
        if key in self.seen:
            return
        self.seen.add(key)
        owner = self.tree.module_of(path) if is_within(path, self.tree.source) else None
        for line, kind, spelled in includes_of(path):
            self.includes_checked += 1
            resolved = self.resolve(path, kind, spelled, includes)
            if resolved is None:
                self.unresolved(target, path, line, spelled)
                continue
            found, via = resolved
            if not is_within(found, self.tree.source):
                continue  # a system or generated header
            if found.suffix in SOURCE_SUFFIXES:
                self.check_edge(target, path, owner, line, spelled, found, via, primary)
                self.visit(target, found, includes, primary)

    def resolve(self, path, kind, spelled, includes):
        """(the file, how it was found: "relative" or the include dir) as the compiler finds it."""
        if kind == '"':
            candidate = path.parent / spelled
            if candidate.is_file():
                return candidate.resolve(), "relative"
        for d in includes:
            candidate = Path(d) / spelled
            if candidate.is_file():
                return candidate.resolve(), Path(d)
        return None

    def unresolved(self, target, path, line, spelled):
        first = spelled.split("/")[0]
        module = self.tree.spelled_module(first) if "/" in spelled else None
        if module and (self.tree.build / "include" / first / spelled).is_file():
            self.report(path, line, f"includes <{spelled}> of {module}, which {target} does not link")
            owner = self.tree.module_of(path) if is_within(path, self.tree.source) else None
            self.check_direction(path, owner, line, spelled, module)

    def check_edge(self, target, path, owner, line, spelled, found, via, primary):
        to = self.tree.module_of(found)
        if to is None:
            return  # a test's or a benchmark's own header
        if via == "relative":
            if owner != to:
                inside = found.relative_to(self.tree.source / to).as_posix()
                self.report(path, line, f'reaches {to} by the relative path "{spelled}"; spell it '
                                        f'<{to.split("/")[-1]}/{inside}> and link {to}')
        else:
            root = self.tree.root_name(via)
            if root is None:
                own = primary.get(to, (None,))[0] == target and is_within(via.resolve(), self.tree.source / to)
                if not own:
                    self.report(path, line, f"reaches {to} through the include path {via}, which is not {to}'s root")
            elif self.tree.spelled_module(root) != to:
                self.report(path, line, f"spells a header of {to} through the root of "
                                        f"{self.tree.spelled_module(root)} (<{spelled}>)")
        self.check_direction(path, owner, line, spelled, to)

    def check_direction(self, path, owner, line, spelled, to):
        if owner is None or owner == to:
            return
        if to in SEALED and owner not in EXTENSION:
            self.report(path, line, f"{owner} includes {to}'s <{spelled}>: outside the extension, "
                                    "only its contract (<contract/DuskwellContract.h>) may be included")
        elif self.tree.level[to] >= self.tree.level[owner]:
            self.report(path, line, f"{owner} includes <{spelled}> of {to}, which is not below it")


def describe(finding):
    path, line, message = finding
    return f"{path}:{line}: {message}" if line else f"{path}: {message}"


def load_targets(build):
    """The build's targets through CMake's file API: each source with its include paths."""
    reply = Path(build) / ".cmake/api/v1/reply"
    if not sorted(reply.glob("index-*.json")):
        # Configured without the query (scripts/setup.sh writes it): ask, and configure again.
        if not (Path(build) / "CMakeCache.txt").is_file():
            raise SystemExit(f"check-layers: {build} is not a configured build (cmake --preset default)")
        query = Path(build) / ".cmake/api/v1/query/codemodel-v2"
        query.parent.mkdir(parents=True, exist_ok=True)
        query.touch()
        subprocess.run(["cmake", str(build)], check=True, stdout=subprocess.DEVNULL)
    indexes = sorted(reply.glob("index-*.json"))
    index = json.loads(indexes[-1].read_text())
    model = json.loads((reply / index["reply"]["codemodel-v2"]["jsonFile"]).read_text())
    source = Path(model["paths"]["source"])
    targets = []
    for entry in model["configurations"][0]["targets"]:
        t = json.loads((reply / entry["jsonFile"]).read_text())
        groups = [[Path(i["path"]) for i in g.get("includes", [])] for g in t.get("compileGroups", [])]
        sources = []
        for s in t.get("sources", []):
            if "compileGroupIndex" not in s:
                continue
            p = Path(s["path"])
            p = p if p.is_absolute() else source / p
            sources.append({"path": p.resolve(), "includes": groups[s["compileGroupIndex"]]})
        targets.append({"name": t["name"], "sources": sources})
    return source, targets


def main(argv):
    build = Path(argv[1] if len(argv) > 1 else "build/default").resolve()
    source, targets = load_targets(build)
    checker = Checker(Tree(source, build), targets)
    findings = checker.run()
    for finding in findings:
        print(describe(finding))
    if findings:
        print(f"check-layers: {len(findings)} finding(s)", file=sys.stderr)
        return 1
    files = len({p for _, p in checker.seen})
    print(f"check-layers: {files} files, {checker.includes_checked} includes: every one points down the "
          "layers and stays inside what its target links")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
