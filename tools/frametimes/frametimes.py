#!/usr/bin/env python3
"""Measures how evenly the real program runs its frames as a player plays it.

    tools/frametimes/frametimes.py [--program PATH] [--weak-boss-program PATH] [--out DIR]
                                   [--endless-minutes N] [--size WxH] [--fullscreen]
                                   [--against PATH --against-weak-boss PATH] [--report-only] [PHASE...]

PHASE is "stage1" (stage 1 from the title to its results, played by sight with the weak-boss
build, whose bosses' phases end in seconds) or "endless" (endless runs played by sight for
--endless-minutes, 5 by default); both when none is given. Each phase starts the program afresh
in a window of --size (1920x1080 by default) on a private Xvfb of that size (--fullscreen: full
screen instead, as a clean save starts the program), through tools/play/play.py with the scripts
of tools/memory/memory_run.py (the play tool's dodge: the ship is hit now and then, and comes
back).
The GL driver's thread count is left to the driver (LP_NUM_THREADS is not set unless it is in the
environment).

The program runs with KESTRUNE_FRAME_REPORT set: it then writes on standard error, for each frame,
the main thread's time from the frame's start to the end of its GL submission (the game's fixed
steps, its draw into its cameras and the stage's render), the interval since the previous frame's
start, which the presenting of the previous frame is in, and the processor time the main thread
spent in the frame (beside its time, it tells the frame's work from the waits for a processor on
a busy machine); the name of the screen whenever it changes; the rate the game draws at when it
changes (the frame-rate watchdog's switch to 30 fps). This tool keeps the frames of play: from
the close of a stage's loading screen (the frame after it) to the end of that play state, every
run of the phase.

Printed per phase: frames kept, then for the main thread's time, its processor time and the
interval the mean, p99, p99.9 and max in milliseconds beside the frame budget (16.7 ms); a switch
to 30 fps, when and where it came; the goals (the main thread at most 8 ms at p99.9 and at most
12 ms at the max) with MET or NOT MET; the slowest frames with their parts (the game's steps, its
draw, the stage's render, and what comes before the game's frame: the platform's update, the
window's clear, the sounds' update), their processor time and screens, and the frames of the most
processor time. With --against, each phase runs the other program (an earlier build) too,
alternating, and both are printed. Exit status 0 when every goal of this program is met.
--report-only prints the same but holds the frames to no goal: exit status 0 when every phase played
to its end (play.py's status 0) with frames of play, 1 otherwise (for a program whose frame times are
not the player's, as the test build's with AddressSanitizer).
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
PLAY = os.path.join(ROOT, "tools", "play", "play.py")
sys.path.insert(0, os.path.join(ROOT, "tools", "play"))
sys.path.insert(0, os.path.join(ROOT, "tools", "memory"))
import memory_run  # noqa: E402  (the scripts that play the phases)
import play  # noqa: E402  (its private X server)

BUDGET_MS = 1000.0 / 60
GOALS = (("main p99.9", "main", 99.9, 8.0), ("main max", "main", 100.0, 12.0))
# The screens of play: the play state and what opens over it, but its loading screen.
LOADING = "game::LoadSubState"
PLAY_STATE = "game::PlayState"
PLAY_SCREENS = (PLAY_STATE, "game::PauseSubState", "game::SettingsSubState")


def script(phase, minutes, size, fullscreen):
    text = memory_run.script(phase, minutes).replace("env KESTRUNE_MEMORY_REPORT 1", "env KESTRUNE_FRAME_REPORT 1")
    width, height = size.split("x")
    # Full screen as the program starts with its own settings (a clean save: full screen). Asked for on
    # the command line, the window would open full screen at the game's size, which a bare X server,
    # without a window manager to fit it to the screen, leaves as it is.
    start = "start" if fullscreen else f"start --window-fullscreen=false --window-width={width} --window-height={height}"
    text = text.replace("\nstart\n", "\n" + start + "\n", 1)
    # The menu's keys are held a few frames: a tap can come and go within one step of a busy machine
    # (at 30 fps a frame runs two), and the endless mode, one entry down, would be missed.
    text = text.replace("press Down", "press Down 4").replace("press Return", "press Return 4")
    # Ended by a signal, so that the program writes the frames it still keeps.
    return text.replace("\nkill\n", "\nsignal TERM\nexit 0 120\n")


def frames_of_play(log):
    """(main, update, draw, render, interval, screen, cpu) in ms for each frame of play in the log; cpu is
    None where the program did not report it (an earlier build, a platform that does not tell it)."""
    frames, screen, after_loading = [], "none", False
    for line in open(log, errors="replace"):
        if line.startswith("frame-screen "):
            name = line.split(" ", 1)[1].strip()
            if name == LOADING:
                after_loading = True
            elif name not in PLAY_SCREENS:
                after_loading = False
            screen = name
            continue
        m = re.match(r"frame (\d+) (\d+) (\d+) (\d+) (\d+) (\d+)(?: (-?\d+))?$", line.strip())
        if m and after_loading and screen in PLAY_SCREENS:
            main, update, draw, render, interval = (int(m.group(i)) / 1000.0 for i in range(1, 6))
            cpu = int(m.group(7)) / 1000.0 if m.group(7) is not None and int(m.group(7)) >= 0 else None
            frames.append((main, update, draw, render, interval, screen, cpu))
    return frames


def rate_changes(log):
    """(frame of the run, screen, rate) for each change of the rate the game draws at ("frame-rate"
    lines): one that is not a first 60 is the frame-rate watchdog's switch to 30 fps."""
    changes, screen, frames, first = [], "none", 0, True
    for line in open(log, errors="replace"):
        if line.startswith("frame-screen "):
            screen = line.split(" ", 1)[1].strip()
        elif line.startswith("frame-rate "):
            rate = int(line.split()[1])
            if not first or rate != 60:
                changes.append((frames, screen, rate))
            first = False
        elif line.startswith("frame "):
            frames += 1
    return changes


def percentile(values, p):
    if not values:
        return float("nan")
    ordered = sorted(values)
    if p >= 100:
        return ordered[-1]
    return ordered[min(len(ordered) - 1, int(len(ordered) * p / 100.0))]


def run_phase(phase, program, out, minutes, size, fullscreen, storage=None):
    """Plays the phase; the slots go to the folder storage (a fresh one when None)."""
    os.makedirs(out, exist_ok=True)
    path = os.path.join(out, phase + ".play")
    with open(path, "w") as f:
        f.write(script(phase, minutes, size, fullscreen))
    screen = play.Xvfb(size)
    if not screen.start():
        return {"status": 77, "output": "no Xvfb", "frames": []}
    try:
        command = [sys.executable, PLAY, path, "--program", program, "--out", out, "--display", screen.display]
        if storage is not None:
            command += ["--storage", storage]
        player = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    finally:
        screen.stop()
    log = os.path.join(out, "program.log")
    frames = frames_of_play(log) if os.path.exists(log) else []
    changes = rate_changes(log) if os.path.exists(log) else []
    return {"status": player.returncode, "output": player.stdout, "frames": frames, "rate_changes": changes}


def summary(phase, label, run):
    frames = run["frames"]
    if not frames:
        print(f"{phase} [{label}]: no frame of play (play.py status {run['status']})")
        print(run["output"][-2000:])
        return False
    main = [f[0] for f in frames]
    interval = [f[4] for f in frames if f[4] > 0]
    cpu = [f[6] for f in frames if f[6] is not None]
    print(f"{phase} [{label}]: {len(frames)} frames of play ({len(frames) / 3600.0:.1f} min at 60 fps); "
          f"play.py status {run['status']}")
    rows = [("main thread", main)] + ([("main thread cpu", cpu)] if cpu else []) + [("frame interval", interval)]
    for name, values in rows:
        print(f"  {name:15s} mean {sum(values) / len(values):6.2f}  p99 {percentile(values, 99):6.2f}  "
              f"p99.9 {percentile(values, 99.9):6.2f}  max {percentile(values, 100):6.2f} ms "
              f"(budget {BUDGET_MS:.1f} ms; {sum(1 for v in values if v > BUDGET_MS)} over it)")
    for frame, screen, rate in run["rate_changes"]:
        print(f"  the game draws at {rate} fps from the run's frame {frame} ({frame / 3600.0:.1f} min) on, "
              f"on {screen} (the frame-rate watchdog)")
    met = True
    for goal, _, p, limit in GOALS:
        value = percentile(main, p)
        met = met and value <= limit
        print(f"  goal {goal} <= {limit:g} ms: {value:.2f} ms, {value / limit:.2f} of the limit: "
              f"{'MET' if value <= limit else 'NOT MET'}")
    print("  slowest frames (main = update + draw + render + before the game's frame, ms; cpu: its processor time):")
    for f in sorted(frames, key=lambda f: -f[0])[:8]:
        print(f"    {f[0]:7.2f} = {f[1]:.2f} + {f[2]:.2f} + {f[3]:.2f} + {f[0] - f[1] - f[2] - f[3]:.2f}  "
              f"cpu {'-' if f[6] is None else f'{f[6]:.2f}'}  interval {f[4]:.2f}  {f[5]}")
    if cpu:
        print("  frames of the most processor time:")
        for f in sorted((f for f in frames if f[6] is not None), key=lambda f: -f[6])[:5]:
            print(f"    cpu {f[6]:7.2f} of main {f[0]:.2f} = {f[1]:.2f} + {f[2]:.2f} + {f[3]:.2f} + "
                  f"{f[0] - f[1] - f[2] - f[3]:.2f}  interval {f[4]:.2f}  {f[5]}")
    return met


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("phases", nargs="*", choices=["stage1", "endless", []], default=[])
    parser.add_argument("--program", default=os.path.join(ROOT, "build", "release", "kestrune"))
    parser.add_argument("--weak-boss-program", default=None)
    parser.add_argument("--against", default=None, help="an earlier build, run in alternation")
    parser.add_argument("--against-weak-boss", default=None)
    parser.add_argument("--endless-minutes", type=float, default=5)
    parser.add_argument("--size", default="1920x1080", help="the window's size and the X screen's")
    parser.add_argument("--fullscreen", action="store_true", help="full screen, as a clean save starts, instead of a window")
    parser.add_argument("--out", default=None)
    parser.add_argument("--report-only", action="store_true",
                        help="hold the frames to no goal: fail only when a phase did not play to its end")
    args = parser.parse_args()
    phases = args.phases or ["stage1", "endless"]
    out = args.out or tempfile.mkdtemp(prefix="frametimes_")
    programs = [("this", args.program, args.weak_boss_program or args.program + "_weak_boss")]
    if args.against:
        programs.append(("against", args.against, args.against_weak_boss or args.against + "_weak_boss"))
    ok = True
    for phase in phases:
        for label, program, weak in programs:
            run = run_phase(phase, weak if phase == "stage1" else program, os.path.join(out, f"{phase}_{label}"),
                            args.endless_minutes, args.size, args.fullscreen)
            met = summary(phase, label, run)
            if args.report_only:
                met = run["status"] == 0 and bool(run["frames"])
            ok = ok and (met or label != "this")
    print(f"logs and screenshots: {out}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
