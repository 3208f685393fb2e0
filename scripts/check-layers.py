#!/usr/bin/env python3
"""Checks the includes of src/ against the layers of docs/layers.md.

Each folder may include its own files and those of the folders below it in LAYERS, never one
above; and no file comes back to itself through its includes. Only src/framework/ speaks Qt,
fontconfig or POSIX: no file outside it includes their headers, and no file of pdf/foundation
or pdf/fonts reaches a Qt header through the files it includes. Prints every include that
breaks a rule and exits 1 if there is one.

The folder checked is src/ beside this script's folder, or the one given as the argument.
"""
import re
import sys
from pathlib import Path

# Lowest first: a folder may include the folders before it.
LAYERS = [
    "framework/core",
    "framework/media",
    "framework/fonts",
    "framework/gui",
    "pdf/foundation",
    "pdf/document",
    "pdf/fonts",
    "pictures",
    "help",
    "page",
    "editing",
    "app",
]

# The executables' mains, which stand above every layer: the program and its picture helper.
PROGRAMS = ("main.cpp", "picture_helper_main.cpp")

# The folder that alone speaks to the platform, and the layers that stay free of Qt even
# through the files they include.
PLATFORM = "framework"
FREE_OF_QT = ("pdf/foundation", "pdf/fonts")

INCLUDE = re.compile(r'^\s*#\s*include\s+(?:"([^"]+)"|<([^>]+)>)', re.MULTILINE)

# Qt: its module folders (<QtGui/QImage>, <QtCore>), its class headers (<QImage>) and its
# lower-case headers (<qglobal.h>).
QT = re.compile(r"^(Qt[A-Za-z]*(/.*)?|Q[A-Z]\w*|q\w+\.h)$")
FONTCONFIG = re.compile(r"^fontconfig/")
# The headers POSIX adds to the C library's, and the folders of the system's own interfaces.
POSIX_HEADERS = {
    "aio.h", "cpio.h", "dirent.h", "dlfcn.h", "fcntl.h", "fmtmsg.h", "fnmatch.h", "ftw.h", "glob.h",
    "grp.h", "iconv.h", "langinfo.h", "libgen.h", "monetary.h", "mqueue.h", "ndbm.h", "netdb.h",
    "nl_types.h", "poll.h", "pthread.h", "pwd.h", "regex.h", "sched.h", "search.h", "semaphore.h",
    "spawn.h", "strings.h", "stropts.h", "syslog.h", "tar.h", "termios.h", "trace.h", "ulimit.h",
    "unistd.h", "utime.h", "utmpx.h", "wordexp.h",
}
POSIX_FOLDERS = ("sys/", "arpa/", "net/", "netinet/", "linux/", "asm/", "bits/")


def platform_speech(header):
    """Which of the platform's vocabularies a header outside the project belongs to, if any."""
    if QT.match(header):
        return "Qt"
    if FONTCONFIG.match(header):
        return "fontconfig"
    if header in POSIX_HEADERS or header.startswith(POSIX_FOLDERS):
        return "POSIX"
    return None


def folder_of(path):
    """The layer a path below src/ belongs to: the longest listed folder holding it."""
    best = None
    for layer in LAYERS:
        if path == layer or path.startswith(layer + "/"):
            if best is None or len(layer) > len(best):
                best = layer
    return best


def in_folder(name, folder):
    return name == folder or name.startswith(folder + "/")


def check(src):
    """Every fault of the tree below src, as lines of text."""
    files = {p.relative_to(src).as_posix(): p for p in src.rglob("*") if p.suffix in (".h", ".cpp")}
    graph = {name: [] for name in files}
    qt_headers = {}
    faults = []
    for name, path in sorted(files.items()):
        own = folder_of(name)
        if own is None and name not in PROGRAMS:
            faults.append(f"{name}: lies in no layer of {Path(__file__).name}")
            continue
        for quoted, angled in INCLUDE.findall(path.read_text(encoding="utf-8")):
            included = quoted or angled
            if included in files:
                graph[name].append(included)
                other = folder_of(included)
                if own is not None and other is not None and LAYERS.index(other) > LAYERS.index(own):
                    faults.append(f"{name}: includes {included}, a layer above ({other} over {own})")
                continue
            speech = platform_speech(included)
            if speech == "Qt":
                qt_headers.setdefault(name, included)
            if speech and not in_folder(name, PLATFORM):
                faults.append(f"{name}: includes <{included}>: only {PLATFORM}/ speaks {speech}")

    # What the Qt-free layers reach through the project's own files.
    for name in sorted(files):
        if not any(in_folder(name, layer) for layer in FREE_OF_QT):
            continue
        path_to = {name: [name]}
        pending = [name]
        while pending:
            node = pending.pop()
            for target in graph[node]:
                if target not in path_to:
                    path_to[target] = path_to[node] + [target]
                    pending.append(target)
        for reached in sorted(path_to):
            if reached != name and reached in qt_headers:
                road = " -> ".join(path_to[reached])
                faults.append(f"{name}: reaches Qt (<{qt_headers[reached]}>) through {road}")
                break

    # Circles among files: a header that comes back to itself through its includes.
    state = {}
    stack = []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for target in sorted(set(graph.get(node, ()))):
            if state.get(target) == 1:
                circle = stack[stack.index(target):] + [target]
                faults.append("circle: " + " -> ".join(circle))
            elif target not in state:
                visit(target)
        stack.pop()
        state[node] = 2

    sys.setrecursionlimit(10000)
    for node in sorted(graph):
        if node not in state:
            visit(node)
    return faults, len(files)


def main(arguments):
    if len(arguments) > 1:
        print(f"usage: {Path(__file__).name} [SRC]", file=sys.stderr)
        return 2
    src = Path(arguments[0]) if arguments else Path(__file__).resolve().parent.parent / "src"
    faults, count = check(src.resolve())
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"{count} files: every include points down a layer or within one, none closes a circle, "
          f"and only {PLATFORM}/ speaks Qt, fontconfig or POSIX")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
