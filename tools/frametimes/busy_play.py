#!/usr/bin/env python3
"""The player's test of a busy machine: does the frame-rate watchdog leave the game at 60 fps?

    tools/frametimes/busy_play.py [--program PATH] [--weak-boss-program PATH] [--cpus N]
                                  [--endless-minutes N] [--size WxH] [--out DIR] [--report-only]
                                  [PHASE...]

While `stress-ng --cpu N` keeps N of the machine's cores busy (half of them by default), plays
from a clean save folder, full screen on a private Xvfb of --size (1920x1080), with the GL
driver's own rasteriser thread count: stage 1 to its results (the weak-boss build) and then
--endless-minutes (5) of endless, each from a clean save folder of its own (the title remembers the
mode last played, which the endless script does not expect), through tools/frametimes/frametimes.py
(the play tool's dodge); PHASE ("stage1" or "endless") plays only the phases named. It prints each phase's frame figures as that tool does (main thread and
frame interval: mean, p99, p99.9, max), the machine's load, whether the watchdog switched the game
to 30 fps (the program's frame report says "frame-rate 30"; when, and on which screen) and the
settings slot's frame rate at the end of each (no slot: nothing was saved, the default 60 holds).

A run takes some 10 minutes, longer on a slow machine: it is a measuring tool, not a test of
`make test` (which only starts it once, for the start of an endless run). Exit status: 0 when both plays ran to their end, the watchdog did not trip and the
slot keeps framerate 60; 1 otherwise; 77 when stress-ng or Xvfb is missing. The frame goals
(tools/frametimes) are printed with MET or NOT MET but do not decide the status. --report-only
prints the same but holds the watchdog and the slot to nothing: exit status 0 when both plays ran
to their end with frames of play, 1 otherwise (for a program whose pace is not the player's, as the
test build's with AddressSanitizer).
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import frametimes  # noqa: E402  (plays a phase and sums up its frames)

SLOT = os.path.join(frametimes.play.SAVE_FOLDER, "settings.sol")
SKIP = 77


def load():
    one, five, fifteen = os.getloadavg()
    return f"load average {one:.2f}, {five:.2f}, {fifteen:.2f} on {os.cpu_count()} cores"


def slot_framerate(storage):
    """The frame rate in the settings slot: an int, None when there is no slot, "?" when unreadable."""
    path = os.path.join(storage, SLOT)
    if not os.path.exists(path):
        return None
    text = open(path, errors="replace").read()
    # The slot's text writes a field as its name ("y9:framerate") and its value: "i60", or "z" for 0.
    m = re.search(r"y9:framerate(?:i(-?\d+)|(z))", text)
    if not m:
        return "?"
    return 0 if m.group(2) else int(m.group(1))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", default=os.path.join(ROOT, "build", "release", "kestrune"))
    parser.add_argument("--weak-boss-program", default=None)
    parser.add_argument("--cpus", type=int, default=max(1, (os.cpu_count() or 2) // 2),
                        help="cores stress-ng keeps busy (default: half of them)")
    parser.add_argument("--endless-minutes", type=float, default=5)
    parser.add_argument("--size", default="1920x1080", help="the X screen's size (the game runs full screen)")
    parser.add_argument("--out", default=None)
    parser.add_argument("--report-only", action="store_true",
                        help="hold the watchdog and the slot to nothing: fail only when a play did not reach its end")
    parser.add_argument("phases", nargs="*", choices=["stage1", "endless", []], default=[],
                        help="the phases to play (default: both)")
    args = parser.parse_args()
    if shutil.which("stress-ng") is None:
        print("busy_play: no stress-ng (scripts/setup installs it)")
        return SKIP
    weak = args.weak_boss_program or args.program + "_weak_boss"
    phases = [(phase, program) for phase, program in (("stage1", weak), ("endless", args.program))
              if phase in (args.phases or ["stage1", "endless"])]
    for program in sorted({program for _, program in phases}):
        if not os.access(program, os.X_OK):
            print(f"busy_play: no program {program}")
            return 2
    out = args.out or tempfile.mkdtemp(prefix="busy_play_")

    print(f"before: {load()}")
    stress = subprocess.Popen(["stress-ng", "--cpu", str(args.cpus), "--quiet"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, start_new_session=True)
    print(f"stress-ng --cpu {args.cpus} (pid {stress.pid}); full screen at {args.size}; LP_NUM_THREADS "
          f"{os.environ.get('LP_NUM_THREADS', 'unset (the driver default)')}")
    ok, ran, loads = True, True, []
    try:
        for phase, program in phases:
            storage = os.path.join(out, phase, "storage")
            shutil.rmtree(storage, ignore_errors=True)
            os.makedirs(storage)
            run = frametimes.run_phase(phase, program, os.path.join(out, phase), args.endless_minutes, args.size,
                                       True, storage)
            loads.append(f"after {phase}: {load()}")
            if run["status"] == SKIP:
                print("busy_play: no Xvfb")
                return SKIP
            frametimes.summary(phase, "busy", run)  # names the watchdog's switch, if any
            if run["status"] != 0:
                ok = ran = False
                print(f"  the play did not run to its end (play.py status {run['status']}); "
                      f"see {os.path.join(out, phase)}")
                # What failed, without the end of the program's log that play.py prints with it.
                for line in [text for text in run["output"].splitlines() if text.strip() and not text.startswith("  |")][:6]:
                    print("    " + line)
            trips = run["rate_changes"]
            print(f"  watchdog: {'tripped' if trips else 'not tripped'}")
            rate = slot_framerate(storage)
            if rate is None:
                print("  settings slot: none written (the default, framerate 60, holds)")
            else:
                print(f"  settings slot: framerate {rate}")
            ran = ran and bool(run["frames"])
            ok = ok and not trips and rate in (None, 60)
    finally:
        os.killpg(stress.pid, signal.SIGTERM)
        try:
            stress.wait(timeout=30)
        except subprocess.TimeoutExpired:
            os.killpg(stress.pid, signal.SIGKILL)
            stress.wait()
    for line in loads:
        print(line)
    print(f"watchdog untripped and framerate 60 kept: {'yes' if ok else 'NO'}")
    print(f"logs and screenshots: {out}")
    return 0 if (ran if args.report_only else ok) else 1


if __name__ == "__main__":
    sys.exit(main())
