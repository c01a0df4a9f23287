#!/usr/bin/env python3
"""Measures the real program's memory as a player runs it, and says where it goes.

    tools/memory/memory_run.py [--program PATH] [--weak-boss-program PATH] [--out DIR]
                               [--endless-minutes N] [--against PATH --against-weak-boss PATH]
                               [--screen WxH] [--report-only] [PHASE...]

PHASE is any of "title" (the title screen for 30 s), "stage1" (stage 1 from the title to its
results, played by sight with the weak-boss build) and "endless" (endless runs played by sight
for --endless-minutes, 10 by default); all three when none is given. Each phase starts the
program afresh through tools/play/play.py on a private Xvfb (its screen 1280 x 1024, or the size
--screen gives: at 1920x1080, the game's own size, its window holds a few MB more), with
KESTRUNE_MEMORY_REPORT set: the program then writes its memory by owner on standard error when a state starts and every 300
frames (file-backed pages: the GL driver's and LLVM's code, the program and its embedded assets,
other libraries, the image shared with X; anonymous: the heap in use and free, the libraries'
written data, image pixels, the GL driver's copies of the textures, sound samples, OpenAL's
copies, the actors' slabs, and what no owner claims). Meanwhile this tool reads the program's
resident set from /proc every half second. heap_owners.py, beside this tool, names the owners of
the heap that the program's ledger does not (the GL driver, LLVM, OpenAL, ...).

Printed per phase: the peak resident set (VmHWM) beside its limit (title 128 MB, stage 1 240 MB,
endless 256 MB), the resident set at the start and at the end of the phase's last fifth (flat
over time or not); for stage 1 and endless the resident set the play holds at rest, the most of
the program's reports of play (past each play's start) over their last fifth, beside its limit
(240 MB); and the program's last report of each state. With --against, each phase runs the
other program (the previous build) too, alternating, and both are printed.
Exit status 0 when every phase played to its end (play.py's status 0) with its peak and its rest
within their limits, 1 otherwise. --report-only prints the same but holds the figures to no limit:
exit status 0 when every phase played to its end and its resident set was read, 1 otherwise (for
a program whose memory is not the player's, as the test build's with AddressSanitizer).
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
PLAY = os.path.join(ROOT, "tools", "play", "play.py")
LIMITS = {"title": 128, "stage1": 240, "endless": 256}
# What a phase's play may hold at rest: over the last fifth of its reports, past its loading.
REST_LIMITS = {"stage1": 240, "endless": 240}
MB = 1024.0 * 1024.0

TITLE = """
await 800 120 450 65 #236683 0.1 30
await 940 750 40 40 #F1CEBD 0.1 25
wait 30s
"""

STAGE1 = """
await 800 120 450 65 #236683 0.1 30
await 940 750 40 40 #F1CEBD 0.1 25
press Return
await 1000 755 60 35 #F1CEBD 0.08 25
wait 20
press Return
await-not 1000 755 60 35 #F1CEBD 0.02 25
wait 20
press Return
await 50 100 500 800 #FFFFFF 0.95 6
hold z
await 900 1010 180 25 #236683 0.1 40 60
repeat 600
  dodge 5s
  if 50 100 500 800 #FFFFFF 0.95 8 && 830 425 150 45 #F1CEBD 0.1 25 && 830 485 150 45 #303858 0.01 60 then release z ; press Return ; wait 1s ; hold z
until 770 230 130 40 #303858 0.03 60 && 770 230 130 40 #F1CEBD 0.08 25 && 770 370 160 35 #303858 0.03 60 && 770 370 160 35 #F1CEBD 0.08 25
release z
wait 5s
"""

ENDLESS_START = """
await 940 750 40 40 #F1CEBD 0.1 25
press Return
await 1000 755 60 35 #F1CEBD 0.08 25
wait 20
press Down
wait 10
press Return
await 50 100 500 800 #FFFFFF 0.95 6
hold z
await 900 1010 180 25 #236683 0.1 40 60
"""

# A run that has ended shows its result: the heading and "Result" in dark letters with a light
# glow (both colours, both lines, so that bullets passing there are not taken for it).
ENDLESS_RESULTS = ("770 230 100 30 #F1CEBD 0.1 25 && 770 230 100 30 #303858 0.03 60 && "
                   "790 145 150 30 #303858 0.03 60")
# On from the result: once a best record is stored, the result ends on the question whether to
# replace it, whose first answer (yes) the fire key takes; the first run stores its record and
# waits for the same key. The question comes some seconds after "Result" (each line waits its
# frames); a second press a little later answers it if the first came before it, and falls in
# the fade-out otherwise, where nothing takes it. Then the title, and a new run.
ENDLESS_AGAIN = ("if " + ENDLESS_RESULTS + " then release z ; wait 12s ; press z ; wait 2s ; press z ; "
                 "await 940 750 40 40 #F1CEBD 0.1 25 60 ; press Return ; await 1000 755 60 35 #F1CEBD 0.08 25 ; "
                 "wait 20 ; press Down ; wait 10 ; press Return ; await 50 100 500 800 #FFFFFF 0.95 6 ; hold z ; "
                 "await 900 1010 180 25 #236683 0.1 40 60")


def script(phase, minutes):
    lines = ["env KESTRUNE_MEMORY_REPORT 1", "start"]
    if phase == "title":
        lines.append(TITLE)
    elif phase == "stage1":
        lines.append(STAGE1)
    else:
        lines.append("await 800 120 450 65 #236683 0.1 30")
        lines.append(ENDLESS_START)
        for _ in range(int(minutes * 12)):
            lines += ["dodge 5s", ENDLESS_AGAIN]
    lines.append("kill")
    return "\n".join(lines) + "\n"


def status_of(pid):
    values = {}
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                key, _, rest = line.partition(":")
                if key in ("VmRSS", "VmHWM"):
                    values[key] = int(rest.split()[0]) * 1024
    except OSError:
        pass
    return values


def programs_running(path):
    real = os.path.realpath(path)
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.path.realpath(f"/proc/{entry}/exe") == real:
                    found.append(int(entry))
            except OSError:
                pass
    return found


def parent_of(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            # "pid (name) state ppid ...": the name may hold spaces, so split after its ")".
            return int(f.read().rpartition(")")[2].split()[1])
    except (OSError, ValueError, IndexError):
        return 0


def descends_from(pid, ancestor):
    for _ in range(32):
        if pid <= 1:
            return False
        if pid == ancestor:
            return True
        pid = parent_of(pid)
    return False


def watch(path, player, samples, stop):
    """Samples the resident set of the program that this phase's play.py (pid `player`) started;
    other runs of the same program (another phase measured at the same time) are left out."""
    pid = None
    while not stop.is_set():
        if pid is None or not os.path.exists(f"/proc/{pid}"):
            mine = [p for p in programs_running(path) if descends_from(p, player)]
            pid = mine[-1] if mine else None
        if pid is not None:
            s = status_of(pid)
            if s:
                samples.append((time.monotonic(), s.get("VmRSS", 0), s.get("VmHWM", 0)))
        stop.wait(0.5)


def run_phase(phase, program, out, minutes, screen=None):
    os.makedirs(out, exist_ok=True)
    path = os.path.join(out, phase + ".play")
    with open(path, "w") as f:
        f.write(script(phase, minutes))
    samples, stop = [], threading.Event()
    started = time.monotonic()
    command = [sys.executable, PLAY, path, "--program", program, "--out", out]
    if screen:
        command += ["--screen", screen]
    player = subprocess.Popen(command,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    watcher = threading.Thread(target=watch, args=(program, player.pid, samples, stop))
    watcher.start()
    output, _ = player.communicate()
    stop.set()
    watcher.join()
    reports, play = read_reports(os.path.join(out, "program.log"))
    return {"status": player.returncode, "output": output, "samples": samples, "reports": reports,
            "play": play, "seconds": time.monotonic() - started}


def read_reports(log):
    """The program's memory reports in its log: the last of each state (state -> its text), and
    the resident set (MB) of each report of play past its start (of every play, in order)."""
    reports, play = {}, []
    if not os.path.exists(log):
        return reports, play
    with open(log, errors="replace") as lines:
        for line in lines:
            m = re.match(r"memory (\S+) (start|frame \d+): resident ([0-9.]+) MB(.*)", line.strip())
            if m:
                reports[m.group(1)] = "resident %s MB%s" % (m.group(3), m.group(4))
                if m.group(1).endswith("PlayState") and m.group(2) != "start":
                    play.append(float(m.group(3)))
    return reports, play


def summary(phase, label, run):
    samples = run["samples"]
    limit = LIMITS[phase]
    if not samples:
        print(f"{phase} [{label}]: no sample of the program (play.py status {run['status']})")
        print(run["output"][-2000:])
        return False
    peak = max(s[2] for s in samples) / MB
    n = len(samples)
    tail = samples[n * 4 // 5:]
    met = peak <= limit and run["status"] == 0
    rest_text = ""
    rest_limit = REST_LIMITS.get(phase)
    if rest_limit is not None:
        play = run["play"][len(run["play"]) * 4 // 5:]
        if play:
            rest = max(play)
            met = met and rest <= rest_limit
            rest_text = (f"; the play at rest {min(play):.1f} to {rest:.1f} MB "
                         f"(limit {rest_limit} MB: {'met' if rest <= rest_limit else 'NOT met'})")
        else:
            met = False
            rest_text = "; the play at rest: no report of the program's play (NOT met)"
    print(f"{phase} [{label}]: peak resident {peak:.1f} MB (limit {limit} MB: {'met' if peak <= limit else 'NOT met'}); "
          f"resident over the last fifth {tail[0][1] / MB:.1f} -> {tail[-1][1] / MB:.1f} MB{rest_text}; "
          f"{run['seconds']:.0f} s; play.py status {run['status']}"
          f"{'' if run['status'] == 0 else ' (the play did not run to its end: NOT met)'}")
    for state, text in run["reports"].items():
        print(f"  {state}: {text}")
    return met


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("phases", nargs="*", choices=["title", "stage1", "endless", []], default=[])
    parser.add_argument("--program", default=os.path.join(ROOT, "build", "release", "kestrune"))
    parser.add_argument("--weak-boss-program", default=None)
    parser.add_argument("--against", default=None, help="the previous build, run in alternation")
    parser.add_argument("--against-weak-boss", default=None)
    parser.add_argument("--endless-minutes", type=float, default=10)
    parser.add_argument("--out", default=None)
    parser.add_argument("--screen", default=None, help="the private Xvfb's screen, WxH (play.py's default when absent)")
    parser.add_argument("--report-only", action="store_true",
                        help="hold the figures to no limit: fail only when a phase did not play to its end")
    args = parser.parse_args()
    phases = args.phases or ["title", "stage1", "endless"]
    weak = args.weak_boss_program or args.program + "_weak_boss"
    out = args.out or tempfile.mkdtemp(prefix="memory_run_")
    programs = [("this", args.program, weak)]
    if args.against:
        programs.append(("against", args.against, args.against_weak_boss or args.against + "_weak_boss"))
    ok = True
    for phase in phases:
        for label, program, weak_program in programs:
            run = run_phase(phase, weak_program if phase == "stage1" else program,
                            os.path.join(out, f"{phase}_{label}"), args.endless_minutes, args.screen)
            met = summary(phase, label, run)
            if args.report_only:
                met = run["status"] == 0 and bool(run["samples"])
            ok = ok and (met or label != "this")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
