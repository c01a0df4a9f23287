#!/usr/bin/env python3
"""Names the owners of the program's heap at the title, by heaptrack.

    tools/memory/heap_owners.py [--program PATH] [--frames N] [--out DIR] [--top N]

Starts the program under heaptrack on a private Xvfb (tools/play's), with KESTRUNE_MEMORY_REPORT
set, waits for its memory report of the title's Nth frame (600 by default; counted by the program,
so a slow machine only takes longer), ends it at once (SIGKILL: the allocations still held are then
what heaptrack calls leaked) and prints the heap held at that moment by owner:

  - the library that asked for the memory: the GL driver (Mesa), the compiler it builds shaders
    with (LLVM, and the code it generated), OpenAL, X11 and GLX, SDL, FreeType, Vorbis, ...,
    each with the calls of this program that led there (Renderer::uploadTexture: the driver's
    copy of a texture; the first glCompileShader: LLVM starting up; ...);
  - else this program, by the source folder of its innermost function, with that function.

The program's own report (printed too; its resident figures include heaptrack's own memory)
gives the process's side: resident set, file-backed pages
by owner, the heap in use and kept free, and its ledger of images, textures, sounds and slabs.
Needs heaptrack and heaptrack_print, and a program built without AddressSanitizer (the test build's
cannot be traced); exit status 77 without them.
"""

import argparse
import collections
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "play"))
import play  # noqa: E402  (the private Xvfb)

MB = 1024.0 * 1024.0
# How long the program may take to reach the frame before the run is given up (a hung program).
GIVE_UP_SECONDS = 600
# What a program built with AddressSanitizer (the test build) says at once under heaptrack, whose
# library is loaded before the sanitizer's runtime: such a program cannot be traced.
SANITIZED = "ASan runtime does not come first"

# A frame's library -> the owner named.
LIBRARIES = [("swrast_dri", "GL driver (Mesa)"), ("libgallium", "GL driver (Mesa)"), ("/dri/", "GL driver (Mesa)"),
             ("libLLVM", "shader compiler (LLVM)"), ("libGLX", "GL loader (GLX)"), ("libGL.so", "GL loader (GLX)"),
             ("libGLdispatch", "GL loader (GLX)"), ("libglapi", "GL loader (GLX)"), ("libepoxy", "GL loader (GLX)"),
             ("libX", "X11"), ("libxcb", "X11"), ("libopenal", "OpenAL"), ("libSDL2", "SDL"),
             ("libfreetype", "FreeType"), ("libvorbis", "Vorbis"), ("libogg", "Vorbis"), ("libyaml-cpp", "yaml-cpp"),
             ("libasound", "ALSA"), ("libdbus", "D-Bus"), ("libpcre2", "PCRE2")]
# Libraries that only pass an allocation on (the C and C++ runtimes, heaptrack's own hook).
PASSING = ("libstdc++", "libc.so", "libc-", "ld-linux", "libheaptrack")
UNITS = {"": 1, "K": 1e3, "M": 1e6, "G": 1e9, "T": 1e12}


def parse_leaks(text):
    """heaptrack_print's leak list, unmerged: [{'bytes', 'frames': [{'fn', 'at', 'module'}]}]."""
    entries, entry = [], None
    for line in text.splitlines():
        m = re.match(r"^([\d.]+)([KMGT]?)B? leaked over \d+ calls from", line)
        if m:
            entry = {"bytes": float(m.group(1)) * UNITS[m.group(2)], "frames": []}
            entries.append(entry)
        elif entry is None or not line.strip():
            continue
        elif line.startswith("    at ") and entry["frames"]:
            entry["frames"][-1]["at"] = line.strip()[3:]
        elif line.startswith("    in ") and entry["frames"]:
            entry["frames"][-1]["in"] = line.strip()[3:]
        elif line.startswith("  ") and not line.startswith("   "):
            entry["frames"].append({"fn": line.strip()})
    for entry in entries:
        module = None  # a frame names its library only when it differs from the frame before
        for frame in entry["frames"]:
            module = frame.get("in", module)
            frame["module"] = module
    return entries


# A frame of the program's own sources ("../../src/scene/gl/RendererTextures.cpp:126", or the absolute path
# a build outside ccache records): the path under src/.
SOURCE = re.compile(r"^(?:.*/)?src/((?:hostkit|scene|value|save|gx|minscript|bloc|actor|game|main)/[^:]+):\d+$")


def source_of(frame):
    m = SOURCE.match(frame.get("at", ""))
    return m.group(1) if m else None


def owner_of(entry):
    """(owner, the program's innermost function on the way there)."""
    own = next((f for f in entry["frames"] if source_of(f)), None)
    via = own["fn"].split("(")[0] if own else "?"
    if via == "operator":  # a lambda: where it is
        via = "a lambda at " + os.path.basename(own["at"])
    for frame in entry["frames"]:
        module = frame["module"] or ""
        if any(p in module for p in PASSING):
            continue
        if frame["fn"].startswith("0x") and (not module or module == "??"):
            return "shader compiler (LLVM)", via  # code LLVM generated, which no library maps
        for key, name in LIBRARIES:
            if key in module:
                return name, via
        break
    if own is None:
        return "program: ?", via
    return "program: " + os.path.dirname(source_of(own)), via


def breakdown(entries, top):
    owners = collections.defaultdict(float)
    calls = collections.defaultdict(lambda: collections.defaultdict(float))
    for entry in entries:
        owner, via = owner_of(entry)
        owners[owner] += entry["bytes"]
        calls[owner][via] += entry["bytes"]
    lines = [f"heap held, by owner: {sum(owners.values()) / MB:.1f} MB"]
    for owner, size in sorted(owners.items(), key=lambda kv: -kv[1]):
        if size < 0.05 * MB:
            continue
        lines.append(f"  {size / MB:6.1f} MB  {owner}")
        for via, part in sorted(calls[owner].items(), key=lambda kv: -kv[1])[:top]:
            if part >= 0.05 * MB:
                lines.append(f"           {part / MB:6.1f} MB  via {via}")
    return "\n".join(lines)


def children_of(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [int(c) for c in f.read().split()]
    except OSError:
        return []


def run(program, frames, out):
    """Runs the program under heaptrack up to the title's frame; the path of heaptrack's file."""
    xvfb = play.Xvfb(play.SCREEN)
    if not xvfb.start():
        print("heap_owners: no Xvfb", file=sys.stderr)
        sys.exit(77)
    os.makedirs(out, exist_ok=True)
    data = os.path.join(out, "heaptrack")
    log_path = os.path.join(out, "program.log")
    env = dict(os.environ, DISPLAY=xvfb.display, KESTRUNE_MEMORY_REPORT="1", XDG_DATA_HOME=out)
    env.setdefault("ALSOFT_DRIVERS", "null")
    env.pop("SDL_VIDEODRIVER", None)
    wanted = re.compile(r"memory game::TitleState frame (\d+):")
    try:
        with open(log_path, "w") as log:
            tracer = subprocess.Popen(["heaptrack", "-o", data, program], env=env, stdout=log, stderr=log,
                                      start_new_session=True)
            deadline = time.monotonic() + GIVE_UP_SECONDS
            reached = sanitized = False
            while not reached and not sanitized and tracer.poll() is None and time.monotonic() < deadline:
                time.sleep(0.2)
                with open(log_path, errors="replace") as f:
                    text = f.read()
                reached = any(int(m.group(1)) >= frames for m in wanted.finditer(text))
                sanitized = SANITIZED in text
            if sanitized:
                # heaptrack waits on for the data of a program that has ended: end it with its helpers.
                os.killpg(tracer.pid, signal.SIGKILL)
                tracer.wait()
                print("heap_owners: skipped, %s is built with AddressSanitizer, which heaptrack cannot trace "
                      "(make build builds one without)" % program, file=sys.stderr)
                sys.exit(77)
            # heaptrack runs the program as its child (through a shell on some versions): the
            # program is the process running its file.
            real = os.path.realpath(program)
            pending, target = [tracer.pid], None
            while pending and target is None:
                pid = pending.pop()
                try:
                    if os.path.realpath(f"/proc/{pid}/exe") == real:
                        target = pid
                except OSError:
                    pass
                pending += children_of(pid)
            if target is not None:
                os.kill(target, signal.SIGKILL)
            tracer.wait(timeout=GIVE_UP_SECONDS)
            if not reached:
                print("heap_owners: the program did not reach the title's frame %d" % frames, file=sys.stderr)
                sys.exit(1)
    finally:
        xvfb.stop()
    found = [f for f in os.listdir(out) if f.startswith("heaptrack.") and f.endswith((".zst", ".gz"))]
    if not found:
        print("heap_owners: heaptrack wrote no data (see %s)" % log_path, file=sys.stderr)
        sys.exit(1)
    return os.path.join(out, sorted(found)[-1]), log_path


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", default=os.path.join(ROOT, "build", "release", "kestrune"))
    parser.add_argument("--frames", type=int, default=600, help="the title's frame to look at")
    parser.add_argument("--top", type=int, default=4, help="calls shown per owner")
    parser.add_argument("--out", default=None)
    args = parser.parse_args()
    for tool in ("heaptrack", "heaptrack_print"):
        if subprocess.run(["which", tool], capture_output=True).returncode != 0:
            print("heap_owners: %s is missing" % tool, file=sys.stderr)
            return 77
    if not os.access(args.program, os.X_OK):
        print("heap_owners: no program %s" % args.program, file=sys.stderr)
        return 2
    out = args.out or tempfile.mkdtemp(prefix="heap_owners_")
    data, log_path = run(args.program, args.frames, out)
    text = subprocess.run(["heaptrack_print", "-f", data, "-m", "0", "-p", "0", "-a", "0", "-T", "0", "-l", "1",
                           "-n", "100000000", "-s", "1"], capture_output=True, text=True).stdout
    with open(log_path, errors="replace") as f:
        reports = [line.strip() for line in f if line.startswith("memory game::TitleState frame")]
    if reports:
        print(reports[-1])
    print(breakdown(parse_leaks(text), args.top))
    return 0


if __name__ == "__main__":
    sys.exit(main())
