#!/usr/bin/env python3
"""Plays Kestrune from a script: starts the real program in a real X window on
Xvfb, sends keys through the X server (XTest, by xdotool) the way a keyboard
would, and takes screenshots of the game's window.

    tools/play/play.py SCRIPT [--out DIR] [--program PATH] [--storage DIR] [--display :N] [--screen WxH]
                       [--time-limit SECONDS] [--wine PREFIX]

One command a line; "#" at the start of a line, or "# " after a blank, starts a comment:

    start [ARG...]          start the program (again), with these arguments, and wait
                            for its window; a start that says it found no display
                            while the display answers is tried once more
    launch [ARG...]         start it without waiting for its window (one that may
                            show no more than a message box)
    await-window TITLE [SECONDS]
                            a top-level window of this title shows within SECONDS
                            (default 300); keys and screenshots go to it from then on
    wait N                  wait N frames: the game's own, counted as it puts them into its
                            window (by the X server's DAMAGE extension), so a wait lasts as
                            long in the game however slowly a busy machine runs it
    wait Ns                 wait N seconds of the game: N x 60 frames (N may have a fraction: 0.5s)
    press KEY [FRAMES]      press and release a key, held FRAMES frames (default 0: a tap)
    hold KEY / release KEY  press a key and keep it down / let it go
    focus-away FRAMES [KEY] a window of the tool's own takes the input focus from the game's
                            window, as another program's window would, for FRAMES of the game's
                            frames (without the focus the game shows 10 a second: 10 are about
                            a second), then the game's window gets it back; keys held stay down
                            meanwhile, and the X server goes on repeating them; with KEY, that key
                            is tapped at once, as a player's finger would: down a 50th of a second
                            after the focus is back, up a tenth of a second later (a line after
                            focus-away comes later by the start of a process or two)
    screenshot NAME [game]  save the window as OUT/NAME.png; with "game", only the game's picture
    expect X Y W H COLOUR [SHARE] [TOLERANCE]
                            at least SHARE (default 0.5) of the pixels of the rectangle
                            lie within TOLERANCE (default 40) of COLOUR (#RRGGBB); the
                            rectangle is in game pixels (--game-size, 1920 x 1080 by
                            default; top left 0 0), placed
                            on the window the way the game fits its picture (scaled, centred)
    expect-not X Y W H COLOUR [SHARE] [TOLERANCE]
                            less than SHARE of them do
    await X Y W H COLOUR [SHARE] [TOLERANCE] [SECONDS]
                            as expect, but looks again until it holds or SECONDS (default 300)
                            have passed: a slow machine's screens come when they come
    await-not X Y W H COLOUR [SHARE] [TOLERANCE] [SECONDS]
                            as expect-not, looking again until it holds
    ... && X Y W H COLOUR [SHARE] [TOLERANCE]
                            any of these four may name further rectangles after "&&":
                            each must hold (or not) in the same picture
    if X Y W H COLOUR [SHARE] [TOLERANCE] [&& ...] then LINE [; LINE]...
                            run the LINEs (other commands) when the rectangles hold
                            as for expect; else go on
    repeat SECONDS          run the lines up to the matching "until" again and again
    until X Y W H COLOUR [SHARE] [TOLERANCE] [&& ...]
                            ... until, after a pass, the rectangles hold as for expect;
                            fails when they do not once SECONDS of the game (SECONDS x 60
                            of its frames) have passed since "repeat"
    dodge N / dodge Ns      for N frames (or seconds of the game), hold Down and steer the ship along the
                            bottom of the play field away from the enemies' bullets, by Left
                            and Right, looking at the window many times a second (dodge.py)
    exit CODE [SECONDS]     the program ends by itself within SECONDS (default 120) with CODE;
                            the time it took is printed
    kill                    end the program (when a script leaves it running, it is killed)
    signal NAME             send the program the signal (TERM, INT, KILL, ...)
    stop SECONDS            stop the program (SIGSTOP) for SECONDS of the clock, then let it
                            go on (SIGCONT), as a terminal's Ctrl-Z and fg would
    end-display             end the X server the program runs on (the private Xvfb); only
                            exit, expect-log and no-window lines make sense after it
    expect-log TEXT [COUNT] the program's error output since it last started holds TEXT
                            (exactly COUNT times, when given; 0: not at all)
    await-log TEXT [SECONDS]
                            as expect-log, looking again until it holds or SECONDS (default 300)
                            have passed; it needs no frame (the program may be waiting on a lock)
    no-window TITLE [SECONDS]
                            no top-level window of this title shows within SECONDS (default
                            60): one that shows now must go
    env NAME [VALUE]        set (or, without a value, remove) a variable for the next start
    limit file-size [BYTES] start the program from now on under this limit on the size of the files
                            it writes (RLIMIT_FSIZE, as `ulimit -f`; its log still gets all it
                            writes), or, without a count, without it
    silent-socket NAME [PREFIX]
                            make a Unix socket that takes every connection and never answers
                            nor closes it (a sound server that hangs), kept until the script
                            ends, and set the variable NAME to PREFIX followed by its path for
                            the next start (PULSE_SERVER unix: points PulseAudio's clients at it)
    put PATH TEXT           write TEXT (with \\n escapes) to PATH in the save folder
    remove PATH             remove the file PATH in the save folder
    expect-file PATH [TEXT] / expect-no-file PATH
                            PATH in the save folder exists (and holds TEXT, when given) / does not;
                            PATH may hold the wildcards * and ? (settings.sol.tmp*: a temporary
                            of the slot)
    lock PATH / unlock PATH hold an advisory lock (flock) on the file PATH in the save folder, made
                            when missing, as another copy of the program does on a slot's lock
                            file ("settings.sol.lock") while it saves the slot / let go of it
    copy NAME               the lines after it talk to the copy of the program called NAME: a
                            process of its own on the same display and save folder, started by
                            its own "start", with its own log (OUT/program-NAME.log; the first
                            copy, A, keeps OUT/program.log); its window is put above the others
                            and takes the keys, and the line waits for 2 of its frames
    steady FRAMES MS        wait FRAMES of the game's frames, none of which comes more than MS
                            milliseconds of the clock after the one before: the program goes on
                            drawing (needs the X server's DAMAGE extension); the longest gap
                            is printed

The save folder is where the program keeps its slots ("settings.sol", "record.sol"):
STORAGE/Brenhollow/kestrune; "." is the folder itself.

Keys are X key names: Return, Escape, Up, Down, Left, Right, z, x, Shift_L, F11, alt+F11, ...
Pad buttons cannot be sent through X; a "pad" line is refused.

Every limit in seconds guards against a program that hung, not against a slow one: the
waits count the game's frames or wait for what the line names, and the limits are wide
enough for the sanitized program on a machine whose every core is busy. Where the X server
cannot count frames (no DAMAGE extension) a frame is a 60th of a second of the clock.

With --wine PREFIX the program is a Windows build started through Wine in the Wine prefix
PREFIX (made before, by `wineboot --init`; WINEPATH names the folders of the DLLs it needs):
its window is Wine's X window, and its save folder is the one Windows gives it, in the user's
application data of the prefix (drive_c/users/USER/AppData/Roaming/Brenhollow/kestrune).

Without --display the program runs on a private Xvfb whose screen is 1280 x 1024 unless
--screen names another size (1920x1080: a screen the game's picture fills at its own size, where
a window on the smaller screen shows it scaled down); the rectangles name the same parts of the
picture on either. The share of a rectangle that a word's thin strokes and glow cover is not the
same at every scale: a rectangle fitted closely around the word holds a share well above its
threshold on both.

The saved slots go to a fresh folder (--storage) unless given; the program's
standard error is written to OUT/program.log; when a line fails, the window
is saved as OUT/failure.png, the last two pictures a line looked at as
OUT/last-1.png (the latest) and OUT/last-2.png, and the end of the program's
log is printed with where these files are. Exit status: 0 when every line
held, 1 when an expectation failed (the message names the line), 2 for a bad
script or no program, 77 when Xvfb or an X tool is missing (a test runner may skip).
"""

import argparse
import collections
import fcntl
import glob
import os
import re
import shlex
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

import dodge

try:
    import resource
except ImportError:  # not on Windows
    resource = None

FRAME_SECONDS = 1.0 / 60
SKIP = 77
# A comment: a line starting with "#", or "# " after a blank (a colour is #RRGGBB).
COMMENT = re.compile(r"(^\s*#.*|\s#(\s.*)?$)")
# The limits below only end a run whose program hung: a line waits for its event (a screen, a
# window, the program's end) and these are minutes, so that the sanitized program on a machine
# whose every core is busy (its screens, its start and its shut-down take many times longer
# there) never meets them. A test runner's own time-out ends a run that hangs before that.
AWAIT_SECONDS = 300.0
# How long a start may take before the window shows.
START_SECONDS = 300
# How long the program may take to end by itself ("exit") and a window to go ("no-window").
EXIT_SECONDS = 120.0
NO_WINDOW_SECONDS = 60.0
# A program that shows no frame for this long while a line counts its frames has hung.
NO_FRAME_SECONDS = 120.0
# After the focus is given back, the wait before focus-away's key goes down, and how long it is
# down, in seconds: a game that reads its events every few milliseconds has read the return before
# the key goes down, and one that waits for the next of its frames at 10 a second mostly has that
# frame while the key is down.
TAP_AFTER_FOCUS = "0.02"
TAP_HELD = "0.1"
# What the program says when it cannot open a window on its display.
NO_DISPLAY = "no display can be reached"
# How long a fresh Xvfb may take to answer its first client.
XVFB_READY_SECONDS = 120
# The size of the private Xvfb's screen unless --screen names another: smaller than the game's
# picture, which its window shows scaled down.
SCREEN = "1280x1024"
# Where the program keeps its save slots, below its storage folder.
SAVE_FOLDER = "Brenhollow/kestrune"
# The limits a "limit" line sets, by name.
LIMITS = {"file-size": "RLIMIT_FSIZE"}


class ScriptError(Exception):
    pass


class Failure(Exception):
    pass


def repository_root():
    return os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def default_program():
    root = repository_root()
    try:
        out = subprocess.run(["make", "-s", "--no-print-directory", "-C", root, "print-program"],
                             capture_output=True, text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        out = "build/release/kestrune"
    return out if os.path.isabs(out) else os.path.join(root, out)


def stop(process):
    """Ends a process we started: politely, then for sure."""
    process.terminate()
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class Xvfb:
    """A private X server on a display number it picks itself."""

    def __init__(self, size):
        self.process = None
        self.display = None
        self.size = size

    def start(self):
        if shutil.which("Xvfb") is None:
            return False
        read, write = os.pipe()
        self.process = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", self.size + "x24",
                                         "-nolisten", "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as pipe:
            number = pipe.readline().strip()
        if not number:
            self.stop()
            return False
        self.display = ":" + number
        return self.await_ready()

    # The server names its display once it listens; on a loaded machine it may
    # still be busy before it answers a client. A program started before then
    # would find no display, so it starts only after a client got through.
    def await_ready(self):
        env = dict(os.environ, DISPLAY=self.display)
        deadline = time.time() + XVFB_READY_SECONDS
        while self.process.poll() is None:
            try:
                if subprocess.run(["xdpyinfo"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                  timeout=max(1.0, deadline - time.time())).returncode == 0:
                    return True
            except subprocess.TimeoutExpired:
                pass
            if time.time() >= deadline:
                break
            time.sleep(0.1)
        self.stop()
        return False

    def stop(self):
        if self.process is not None:
            stop(self.process)
            self.process = None


class SilentSocket:
    """A Unix socket in a folder of its own that takes every connection and never reads, writes
    or closes it, until it is closed."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="kestrune_socket_")
        self.path = os.path.join(self.folder, "silent")
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(self.path)
        self.listener.listen(16)
        self.listener.settimeout(0.1)
        self.connections = []
        self.closing = threading.Event()
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        while not self.closing.is_set():
            try:
                connection, _ = self.listener.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            self.connections.append(connection)

    def close(self):
        self.closing.set()
        self.thread.join()
        self.listener.close()
        for connection in self.connections:
            connection.close()
        shutil.rmtree(self.folder, ignore_errors=True)


# The copy of the program the lines talk to until a "copy" line names another.
FIRST_COPY = "A"


class Player:
    def __init__(self, program, out, storage, display, verbose, game_size=(1920, 1080), wine=None,
                 log_name="program.log"):
        self.game_size = game_size
        self.log_path = os.path.join(out, log_name)
        self.program = program
        self.wine = wine
        self.out = out
        self.storage = storage
        self.display = display
        self.verbose = verbose
        self.process = None
        self.window = None
        self.log = None
        self.log_start = 0
        self.dodger = None
        self.capture = None
        self.counter = None
        self.counter_window = None
        self.held = set()
        self.extra_env = {}
        # The resource limits of the next start (a resource module name: the soft limit), and the
        # thread that copies the output of a program started under one into its log.
        self.limits = {}
        self.copier = None
        self.sockets = []
        self.end_display = None
        # The lock files held ("lock"), by path in the save folder: their open files.
        self.locks = {}
        # The other copies of the program ("copy"), by name; each is a player of its own. Every
        # copy's player holds the list of them all (the first copy's player first).
        self.copies = {}
        self.all_copies = [self]
        # The last pictures looked at (xwd dumps), kept to show after a failure.
        self.looks = collections.deque(maxlen=2)

    def save_path(self, relative):
        return os.path.normpath(os.path.join(self.storage, SAVE_FOLDER, relative))

    # The environment of the program and of the X tools.
    def env(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env["XDG_DATA_HOME"] = self.storage
        env.pop("SDL_VIDEODRIVER", None)
        env.pop("WAYLAND_DISPLAY", None)
        env.setdefault("ALSOFT_DRIVERS", "null")
        if self.wine:
            env["WINEPREFIX"] = self.wine
            env.setdefault("WINEDEBUG", "-all")
            env.setdefault("WINEDLLOVERRIDES", "mscoree,mshtml=")
        env.update(self.extra_env)
        return env

    def x(self, *args, check=True):
        result = subprocess.run(["xdotool"] + list(args), env=self.env(), capture_output=True, text=True)
        if check and result.returncode != 0:
            raise Failure("xdotool %s: %s" % (" ".join(args), result.stderr.strip()))
        return result.stdout

    def launch(self, args):
        self.kill()
        self.log = open(self.log_path, "a")
        self.log_start = self.log.tell()
        command = (["wine"] if self.wine else []) + [self.program] + args
        if not self.limits:
            self.process = subprocess.Popen(command, env=self.env(), stdout=self.log, stderr=self.log)
        else:
            # A limit holds for every file the program writes, its log too: its output goes into a
            # pipe, which this tool writes into the log.
            read, write = os.pipe()
            limits = dict(self.limits)

            def limited():
                for name, soft in limits.items():
                    kind = getattr(resource, name)
                    hard = resource.getrlimit(kind)[1]
                    resource.setrlimit(kind, (soft if hard == resource.RLIM_INFINITY else min(soft, hard), hard))

            try:
                self.process = subprocess.Popen(command, env=self.env(), stdout=write, stderr=write,
                                                preexec_fn=limited)
            finally:
                os.close(write)
            self.copier = threading.Thread(target=copy_output, args=(read, self.log.name), daemon=True)
            self.copier.start()
        self.window = None
        # A new client's window may get the id of an old one: the frames are counted anew.
        if self.counter:
            self.counter.close()
        self.counter = self.counter_window = None
        self.looks.clear()

    # What the program wrote since it last started.
    def log_text(self):
        self.await_copier()
        if self.log is not None:
            self.log.flush()
        try:
            with open(self.log_path, errors="replace") as log:
                log.seek(self.log_start)
                return log.read()
        except OSError:
            return ""

    # The program said it found no display although its display answers a
    # client: a start that lost a race on a loaded machine, not the program's
    # answer to a display that is not there.
    def missed_display(self):
        with open(self.log_path, errors="replace") as log:
            log.seek(self.log_start)
            if NO_DISPLAY not in log.read():
                return False
        return subprocess.run(["xdpyinfo"], env=self.env(), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0

    def start(self, args):
        self.launch(args)
        deadline = time.time() + START_SECONDS
        again = True
        while time.time() < deadline:
            ended = self.process.poll() is not None
            if again and (ended or self.find_window("Error") is not None) and self.missed_display():
                print("play: the program found no display on one that answers; starting it again",
                      file=sys.stderr)
                again = False
                self.launch(args)
                continue
            if ended:
                raise Failure("the program ended at start with code %d" % self.process.returncode)
            ids = self.x("search", "--onlyvisible", "--pid", str(self.process.pid), check=False).split()
            # By its title only a window that no other copy of the program shows.
            others = {int(p.window, 0) for p in self.copies_running() if p is not self and p.window is not None}
            if not ids:
                ids = [window for window in self.x("search", "--onlyvisible", "--name", "^Kestrune$",
                                                   check=False).split() if int(window, 0) not in others]
            if not ids:
                ids = [window for window in [self.find_window("Kestrune", others)] if window is not None]
            if ids:
                self.window = ids[-1]
                break
            time.sleep(0.1)
        if self.window is None:
            windows = subprocess.run(["xwininfo", "-root", "-children"], env=self.env(), capture_output=True,
                                     text=True).stdout.strip().splitlines()[2:]
            raise Failure("no window within %d s; the X server shows: %s" %
                          (START_SECONDS, "; ".join(w.strip() for w in windows) or "nothing"))
        self.x("windowfocus", "--sync", self.window, check=False)

    # A shown top-level window by its exact title. xdotool does not match every
    # title (a message box of SDL's sets it as UTF-8 only), xwininfo does. A
    # window not shown yet (the game makes its window hidden when it opens full
    # screen, and shows it once it fits the screen) has no picture to read.
    def find_window(self, title, others=()):
        tree = subprocess.run(["xwininfo", "-root", "-children"], env=self.env(), capture_output=True,
                              text=True).stdout
        for line in tree.splitlines():
            match = re.match(r'^\s*(0x[0-9a-f]+) "(.*)":', line)
            if match and match.group(2) == title and int(match.group(1), 0) not in others and \
                    self.viewable(match.group(1)):
                return match.group(1)
        return None

    def viewable(self, window):
        info = subprocess.run(["xwininfo", "-id", window], env=self.env(), capture_output=True, text=True).stdout
        return "Map State: IsViewable" in info

    def await_window(self, title, seconds):
        deadline = time.time() + seconds
        while True:
            self.need_running()
            window = self.find_window(title)
            if window is not None:
                self.window = window
                self.x("windowfocus", "--sync", self.window, check=False)
                return
            if time.time() >= deadline:
                raise Failure("no window \"%s\" within %g s" % (title, seconds))
            time.sleep(0.1)

    def running(self):
        return self.process is not None and self.process.poll() is None

    def need_running(self):
        if not self.running():
            code = None if self.process is None else self.process.returncode
            raise Failure("the program is not running (exit code %s)" % code)

    def focus(self):
        # Without a window manager the focus stays where it was put; put it
        # back on the game in case a message box took it.
        self.x("windowfocus", self.window, check=False)

    def key(self, action, name):
        self.need_running()
        self.focus()
        self.x(action, name)
        if action == "keydown":
            self.held.add(name)
        elif action == "keyup":
            self.held.discard(name)

    def _xwd(self):
        self.need_running()
        xwd = subprocess.run(["xwd", "-silent", "-id", self.window], env=self.env(), capture_output=True)
        if xwd.returncode != 0:
            raise Failure("xwd: %s" % xwd.stderr.decode(errors="replace").strip())
        return xwd.stdout

    # Xlib in this process, to read the window without starting a process:
    # a look then takes milliseconds, where xwd and convert take a second or
    # more on a busy machine, and a screen that shows for half a second is
    # seen. False where it cannot be had.
    def xlib(self):
        if self.capture is None:
            try:
                self.capture = dodge.XCapture(self.display)
            except OSError:
                self.capture = False
        return self.capture

    # The counter of the frames the window shows (dodge.XFrames), or None where the X server
    # cannot count them.
    def frame_counter(self):
        if self.window is None or self.end_display is False:
            return None
        if self.counter_window != self.window:
            if self.counter:
                self.counter.close()
            try:
                self.counter = dodge.XFrames(self.display, int(self.window, 0))
            except OSError:
                self.counter = False
            self.counter_window = self.window
        return self.counter or None

    # A test, asked again and again, that holds once `frames` of the game's frames have been
    # shown since this call (where they cannot be counted: a 60th of a second each). It fails
    # when the running program shows no frame for NO_FRAME_SECONDS: it hung.
    def frame_clock(self, frames):
        counter = self.frame_counter()
        if counter is None:
            end = time.time() + frames * FRAME_SECONDS
            return lambda wait=0.0: time.sleep(min(wait, max(0.0, end - time.time()))) or time.time() >= end
        end = counter.poll() + frames
        seen = {"count": counter.count, "at": time.time()}

        def passed(wait=0.0):
            count = counter.poll(wait)
            if count != seen["count"]:
                seen.update(count=count, at=time.time())
            elif time.time() - seen["at"] > NO_FRAME_SECONDS and self.running():
                raise Failure("the program showed no frame for %g s" % NO_FRAME_SECONDS)
            return count >= end

        return passed

    # The player of the copy of the program called `name` (made on first use; this one for the
    # first copy), with its window above the others and taking the keys. The copies that lines
    # no longer talk to let go of their connections to the X server: the damage of a window
    # that nobody reads would pile up in the server.
    def copy(self, name):
        for other in [self] + list(self.copies.values()):
            other.set_aside()
        if name == FIRST_COPY:
            chosen = self
        else:
            if name not in self.copies:
                other = Player(self.program, self.out, self.storage, self.display, self.verbose, self.game_size,
                               self.wine, "program-%s.log" % name)
                other.locks = self.locks  # the save folder's, whichever copy a line talks to
                other.all_copies = self.all_copies
                self.all_copies.append(other)
                self.copies[name] = other
            chosen = self.copies[name]
        if chosen.window is not None and chosen.running():
            # Without a window manager a window that another covers shows the other's picture,
            # and keys go where the focus is put.
            chosen.x("windowraise", chosen.window, check=False)
            chosen.x("windowfocus", "--sync", chosen.window, check=False)
            chosen.wait_frames(2)
        return chosen

    # Closes the connections that read the window and count its frames; they open again on use.
    def copies_running(self):
        return [p for p in self.all_copies if p.running()]

    def set_aside(self):
        if self.end_display is False:
            return  # the display has gone, and with it every connection
        for connection in (self.capture, self.counter):
            if connection:
                connection.close()
        self.capture = self.counter = self.counter_window = None

    # FRAMES of the game's frames, each within `most_ms` of the clock after the one before.
    def steady(self, frames, most_ms):
        self.need_running()
        counter = self.frame_counter()
        if counter is None:
            raise Failure("steady needs the X server to count the frames (DAMAGE)")
        count = counter.poll()
        end = count + frames
        last = time.time()
        longest = 0.0
        while count < end:
            seen = counter.poll(0.005)
            now = time.time()
            if seen != count:
                longest = max(longest, now - last)
                count, last = seen, now
            elif now - last > most_ms / 1000.0:
                raise Failure("no frame for %d ms, after %d of %d frames" %
                              (most_ms, frames - (end - count), frames))
            elif not self.running():
                raise Failure("the program ended after %d of %d frames" % (frames - (end - count), frames))
        print("play: %d frames, at most %d ms apart" % (frames, round(longest * 1000)), file=sys.stderr)

    def wait_frames(self, frames):
        passed = self.frame_clock(frames)
        while not passed(0.1):
            if not self.running():
                return  # no frame will come; the next line says what that means

    # Another window has the input focus for `frames` of the game's frames; then the game's has it,
    # and `tap`, when given, goes down TAP_AFTER_FOCUS seconds later and up TAP_HELD after that.
    def focus_away(self, frames, tap=None):
        self.need_running()
        try:
            taker = dodge.XFocusTaker(self.display)
        except OSError as e:
            raise Failure("focus-away: %s" % e)
        then = []
        try:
            self.wait_frames(frames)
            if tap is not None:
                then = ["sleep", TAP_AFTER_FOCUS, "keydown", tap, "sleep", TAP_HELD, "keyup", tap]
        finally:
            # Given back before the other window goes: the focus does not pass by the root. The
            # tap goes with it in one call of xdotool, whose commands follow one another at once.
            self.x("windowfocus", "--sync", self.window, *then, check=False)
            taker.close()

    # The game's picture on the window: its offset and scale.
    def fit(self, width, height):
        gw, gh = self.game_size
        scale = min(width / gw, height / gh)
        return (width - gw * scale) / 2, (height - gh * scale) / 2, scale

    def screenshot(self, name, game_only=False):
        crop = []
        if game_only:
            width, height, _ = self.picture()
            ox, oy, scale = self.fit(width, height)
            crop = ["-crop", "%dx%d+%d+%d" % (round(self.game_size[0] * scale), round(self.game_size[1] * scale),
                                              round(ox), round(oy)), "+repage"]
        subprocess.run(["convert", "xwd:-"] + crop + [os.path.join(self.out, name + ".png")], input=self._xwd(),
                       check=True)

    # The window's picture as rows of RGB bytes, with its size.
    def picture(self):
        self.need_running()
        seen = self.xlib() and self.capture.rgb(int(self.window, 0))
        if not seen:
            raw = subprocess.run(["convert", "xwd:-", "-depth", "8", "-format", "%w %h\\n", "-write", "info:-",
                                  "rgb:-"], input=self._xwd(), capture_output=True, check=True).stdout
            head, _, pixels = raw.partition(b"\n")
            width, height = (int(v) for v in head.split())
            seen = width, height, pixels
        self.looks.append(seen)
        return seen

    # The share of the rectangle's pixels near the colour. The rectangle is in
    # the game's coordinates (top left of the game area, game pixels); it is
    # mapped onto the window the way the game fits its area: scaled to fit,
    # centred.
    def share(self, x, y, w, h, colour, tolerance, picture=None):
        if w <= 0 or h <= 0:
            raise ScriptError("empty rectangle")
        width, height, pixels = picture or self.picture()
        ox, oy, scale = self.fit(width, height)
        x0, y0 = int(ox + x * scale), int(oy + y * scale)
        x1, y1 = min(width, int(ox + (x + w) * scale)), min(height, int(oy + (y + h) * scale))
        r0, g0, b0 = colour
        close = total = 0
        for row in range(max(0, y0), y1):
            start = row * width * 3
            for i in range(start + max(0, x0) * 3, start + x1 * 3, 3):
                total += 1
                if abs(pixels[i] - r0) <= tolerance and abs(pixels[i + 1] - g0) <= tolerance and \
                        abs(pixels[i + 2] - b0) <= tolerance:
                    close += 1
        return close / max(1, total)

    # One look for the dodger: the part of the field it watches, read in this
    # process; a whole screenshot where that cannot be done.
    def dodge_look(self):
        if self.xlib():
            picture = self.capture.look(self.dodger, int(self.window, 0))
            if picture is not None:
                return picture
        return self._xwd()

    def dodge(self, frames):
        if self.dodger is None:
            self.dodger = dodge.Dodger(self.game_size)
        keys = {-1: "Left", 1: "Right"}
        held = 0
        self.need_running()
        passed = self.frame_clock(frames)
        self.focus()
        # Down is held all along: the ship stays at the bottom, also when it starts again after a
        # lost life or a restart, and Left and Right move it along the bottom.
        self.x("keydown", "Down")
        try:
            while not passed():
                self.need_running()
                move = self.dodger.look(self.dodge_look())
                if move != held:
                    # One call of xdotool for the change: every call costs time the ship does not have.
                    change = (["keyup", keys[held]] if held else []) + (["keydown", keys[move]] if move else [])
                    self.x(*change)
                    held = move
        finally:
            if self.running():
                self.x("keyup", *([keys[held], "Down"] if held else ["Down"]), check=False)

    # The window as it was when a line failed, the last pictures looked at,
    # and the end of the program's log: printed, so that a test runner's
    # output shows why.
    def save_failure(self):
        saved = []
        for number, (width, height, pixels) in enumerate(reversed(self.looks), 1):
            path = os.path.join(self.out, "last-%d.png" % number)
            if subprocess.run(["convert", "-size", "%dx%d" % (width, height), "-depth", "8", "rgb:-", path],
                              input=pixels, capture_output=True).returncode == 0:
                saved.append(path)
        if self.window is not None and self.running():
            try:
                self.screenshot("failure")
                saved.insert(0, os.path.join(self.out, "failure.png"))
            except (Failure, subprocess.CalledProcessError, OSError):
                pass
        lines = self.log_text().splitlines()
        print("play: the program's log (%s), its last %d lines:" % (self.log_path,
                                                                  min(len(lines), 60)), file=sys.stderr)
        for line in lines[-60:]:
            print("  | " + line, file=sys.stderr)
        for path in saved:
            print("play: saved %s" % path, file=sys.stderr)

    def send_signal(self, name):
        if self.process is None:
            raise Failure("the program was never started")
        try:
            number = signal.Signals["SIG" + name.upper().removeprefix("SIG")]
        except KeyError:
            raise ScriptError("no signal %s" % name)
        if self.process.poll() is None:
            os.kill(self.process.pid, number)

    # The program stopped by the system for `seconds` of the clock and then continued. A stopped
    # program shows no frames: the frames it showed before are its own, not a hang.
    def stop_for(self, seconds):
        if self.process is None:
            raise Failure("the program was never started")
        if self.process.poll() is not None:
            raise Failure("the program has ended")
        os.kill(self.process.pid, signal.SIGSTOP)
        try:
            time.sleep(seconds)
        finally:
            os.kill(self.process.pid, signal.SIGCONT)

    def no_window(self, title, seconds):
        deadline = time.time() + seconds
        while self.find_window(title) is not None:
            if time.time() >= deadline:
                raise Failure("the window \"%s\" still shows after %g s" % (title, seconds))
            time.sleep(0.1)

    def wait_exit(self, code, seconds):
        if self.process is None:
            raise Failure("the program was never started")
        began = time.time()
        try:
            actual = self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end within %g s" % seconds)
        print("play: the program ended with code %d after %.1f s" % (actual, time.time() - began), file=sys.stderr)
        if actual != code and actual != code - 256:
            raise Failure("the program ended with code %d, not %d" % (actual, code))

    # The output of a program that ended is in its log once the copier has written the last of it.
    def await_copier(self):
        if self.copier is not None and not self.running():
            self.copier.join(EXIT_SECONDS)
            self.copier = None

    def kill(self):
        for name in list(self.held):
            self.x("keyup", name, check=False)
        self.held.clear()
        if self.running():
            stop(self.process)
        self.await_copier()
        if self.log is not None:
            self.log.close()
            self.log = None


def copy_output(pipe, log):
    """Writes what comes through the pipe into the log, as it comes, until the pipe's writers end."""
    with os.fdopen(pipe, "rb", buffering=0) as source, open(log, "ab", buffering=0) as target:
        for chunk in iter(lambda: source.read(65536), b""):
            target.write(chunk)


def parse_limit(args):
    """The resource and the soft limit (None: none) of a "limit" line."""
    if len(args) not in (1, 2) or args[0] not in LIMITS or (len(args) == 2 and not args[1].isdigit()):
        raise ScriptError("limit takes %s and an optional count of bytes" % " or ".join(sorted(LIMITS)))
    if resource is None:
        raise ScriptError("limit needs a system with resource limits")
    return LIMITS[args[0]], int(args[1]) if len(args) == 2 else None


def parse_colour(text):
    text = text.lstrip("#")
    if len(text) != 6:
        raise ScriptError("colour must be #RRGGBB: %s" % text)
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def frame_count(text):
    """A count of frames: N, or Ns for N seconds of the game (60 frames each)."""
    if text.endswith("s"):
        return round(float(text[:-1]) / FRAME_SECONDS)
    return int(text)


def parse_conditions(command, args, extra=0):
    """Rectangles X Y W H COLOUR [SHARE] [TOLERANCE], "&&" between them; the first may be
    followed by EXTRA further words (an await's seconds). Returns the rectangles and those words."""
    parts = [[]]
    for word in args:
        if word == "&&":
            parts.append([])
        else:
            parts[-1].append(word)
    conditions = []
    for number, part in enumerate(parts):
        most = 7 + (extra if number == 0 else 0)
        if not 5 <= len(part) <= most:
            raise ScriptError("%s takes X Y W H COLOUR [SHARE] [TOLERANCE]%s, && between rectangles" %
                              (command, " [SECONDS]" if extra else ""))
        try:
            conditions.append((tuple(int(a) for a in part[:4]), parse_colour(part[4]),
                               float(part[5]) if len(part) > 5 else 0.5, int(part[6]) if len(part) > 6 else 40,
                               part[4]))
        except ValueError:
            raise ScriptError("%s: not a number in %s" % (command, " ".join(part)))
    return conditions, parts[0][7:]


def parse_if(args):
    """The rectangles of an "if" and the lines it runs."""
    if "then" not in args or args.index("then") + 1 >= len(args):
        raise ScriptError("if takes rectangles, then a line to run")
    at = args.index("then")
    lines = [[]]
    for word in args[at + 1:]:
        if word == ";":
            lines.append([])
        else:
            lines[-1].append(word)
    for line in lines:
        if not line:
            raise ScriptError("if takes rectangles, then a line to run")
        if line[0] in ("if", "repeat", "until", "copy"):
            raise ScriptError("if runs plain lines")
    return parse_conditions("if", args[:at])[0], lines


def unmet(player, conditions, present=True):
    """None when every rectangle holds (or, with present False, none does) in one
    picture of the window; else what failed."""
    picture = player.picture()
    for rectangle, colour, wanted, tolerance, text in conditions:
        x, y, w, h = rectangle
        share = player.share(x, y, w, h, colour, tolerance, picture)
        if (share >= wanted) != present:
            return "%.0f%% of the rectangle %d %d %d %d is near %s" % (share * 100, x, y, w, h, text)
    return None


def stop_seconds(args):
    """The length of a stop: one count of seconds, above 0."""
    try:
        seconds = float(args[0]) if len(args) == 1 else 0.0
    except ValueError:
        seconds = 0.0
    if not seconds > 0:
        raise ScriptError("stop takes a count of seconds")
    return seconds


# The lines whose words are checked before anything starts: the counts of words they take, and
# what they take.
WORDS = {
    "remove": ((1,), "a path"),
    "lock": ((1,), "a path"),
    "unlock": ((1,), "a path"),
    "expect-file": ((1, 2), "a path and an optional text"),
    "expect-no-file": ((1,), "a path"),
    "await-log": ((1, 2), "a text and an optional count of seconds"),
    "copy": ((1,), "the name of a copy of the program"),
    "steady": ((2,), "a count of frames and a count of milliseconds"),
    "focus-away": ((1, 2), "a count of frames and an optional key"),
}


def check_line(words):
    """Rectangles a line will look for, the length of a stop and the words of the lines in WORDS
    are read before anything starts."""
    command, args = words[0], words[1:]
    if command in ("expect", "expect-not", "await", "await-not"):
        parse_conditions(command, args, 1 if command.startswith("await") else 0)
    elif command == "silent-socket" and (not 2 <= len(words) <= 3 or not re.match(r"^[A-Za-z_][A-Za-z0-9_]*$",
                                                                                   words[1])):
        raise ScriptError("silent-socket takes the name of a variable and an optional prefix")
    elif command == "limit":
        parse_limit(args)
    elif command == "stop":
        stop_seconds(args)
    elif command in WORDS:
        counts, takes = WORDS[command]
        if len(args) not in counts:
            raise ScriptError("%s takes %s" % (command, takes))
        if command == "await-log" and len(args) == 2:
            try:
                float(args[1])
            except ValueError:
                raise ScriptError("await-log: not a number of seconds: %s" % args[1])
        if command == "steady" and not all(a.isdigit() and int(a) > 0 for a in args):
            raise ScriptError("steady takes a count of frames and a count of milliseconds")
        if command == "focus-away" and not (args[0].isdigit() and int(args[0]) > 0):
            raise ScriptError("focus-away takes a count of frames and an optional key")


def run_line(player, words):
    command, args = words[0], words[1:]
    if command == "start":
        player.start(args)
    elif command == "launch":
        player.launch(args)
    elif command == "await-window":
        if len(args) not in (1, 2):
            raise ScriptError("await-window takes a title and an optional count of seconds")
        player.await_window(args[0], float(args[1]) if len(args) > 1 else AWAIT_SECONDS)
    elif command == "wait":
        if len(args) != 1:
            raise ScriptError("wait takes one count")
        player.wait_frames(frame_count(args[0]))
    elif command == "press":
        if len(args) == 1:
            player.key("key", args[0])
        elif len(args) == 2:
            player.key("keydown", args[0])
            player.wait_frames(frame_count(args[1]))
            player.key("keyup", args[0])
        else:
            raise ScriptError("press takes a key and an optional frame count")
    elif command == "hold":
        player.key("keydown", args[0])
    elif command == "release":
        player.key("keyup", args[0])
    elif command == "focus-away":
        check_line(words)
        player.focus_away(int(args[0]), args[1] if len(args) == 2 else None)
    elif command == "screenshot":
        if len(args) not in (1, 2) or (len(args) == 2 and args[1] != "game"):
            raise ScriptError("screenshot takes a name and optionally the word game")
        player.screenshot(args[0], len(args) == 2)
    elif command in ("expect", "expect-not", "await", "await-not"):
        conditions, extra = parse_conditions(command, args, 1 if command.startswith("await") else 0)
        seconds = float(extra[0]) if extra else AWAIT_SECONDS
        deadline = time.time() + (seconds if command.startswith("await") else 0)
        wanted_present = not command.endswith("-not")
        # A screen that never comes: the frames shown meanwhile tell a game that went on from one that hung.
        counter = player.frame_counter() if command.startswith("await") else None
        first = counter.poll() if counter is not None else None
        while True:
            failed = unmet(player, conditions, wanted_present)
            if failed is None:
                break
            if time.time() >= deadline:
                if counter is not None:
                    failed += " (the window showed %d frames meanwhile)" % (counter.poll() - first)
                raise Failure("%s: %s" % (command, failed))
            time.sleep(0.1)
    elif command == "if":
        conditions, lines = parse_if(args)
        if unmet(player, conditions) is None:
            for line in lines:
                run_line(player, line)
    elif command == "dodge":
        if len(args) != 1:
            raise ScriptError("dodge takes a count of frames or seconds")
        player.dodge(frame_count(args[0]))
    elif command == "exit":
        player.wait_exit(int(args[0]), float(args[1]) if len(args) > 1 else EXIT_SECONDS)
    elif command == "env":
        if len(args) == 1:
            player.extra_env.pop(args[0], None)
        elif len(args) == 2:
            player.extra_env[args[0]] = args[1]
        else:
            raise ScriptError("env takes a name and an optional value")
    elif command == "limit":
        name, soft = parse_limit(args)
        if soft is None:
            player.limits.pop(name, None)
        else:
            player.limits[name] = soft
    elif command == "silent-socket":
        check_line(words)
        player.sockets.append(SilentSocket())
        player.extra_env[args[0]] = (args[1] if len(args) > 1 else "") + player.sockets[-1].path
    elif command == "put":
        if len(args) != 2:
            raise ScriptError("put takes a path and a text")
        path = player.save_path(args[0])
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(args[1].encode().decode("unicode_escape"))
    elif command in ("expect-file", "expect-no-file"):
        check_line(words)
        matches = glob.glob(player.save_path(args[0]))
        if bool(matches) != (command == "expect-file"):
            raise Failure("%s %s" % (command, args[0]))
        if len(args) == 2:
            with open(matches[0], errors="replace") as f:
                held = f.read()
            if args[1] not in held:
                raise Failure("%s %s: it does not hold \"%s\"; it holds \"%s\"" % (command, args[0], args[1], held))
    elif command == "remove":
        check_line(words)
        try:
            os.remove(player.save_path(args[0]))
        except OSError as e:
            raise Failure("remove %s: %s" % (args[0], e.strerror))
    elif command == "lock":
        check_line(words)
        if args[0] in player.locks:
            raise ScriptError("%s is locked already" % args[0])
        path = player.save_path(args[0])
        os.makedirs(os.path.dirname(path), exist_ok=True)
        held = open(path, "a")
        fcntl.flock(held, fcntl.LOCK_EX)  # waits while the program holds it: its save takes a moment
        player.locks[args[0]] = held
    elif command == "unlock":
        check_line(words)
        if args[0] not in player.locks:
            raise ScriptError("unlock %s without lock" % args[0])
        player.locks.pop(args[0]).close()
    elif command == "steady":
        check_line(words)
        player.steady(int(args[0]), int(args[1]))
    elif command == "kill":
        player.kill()
    elif command == "signal":
        if len(args) != 1:
            raise ScriptError("signal takes a name")
        player.send_signal(args[0])
    elif command == "stop":
        player.stop_for(stop_seconds(args))
    elif command == "end-display":
        if args:
            raise ScriptError("end-display takes nothing")
        if not player.end_display:
            raise ScriptError("end-display needs the tool's own Xvfb (no --display), once")
        # Xlib ends a process whose display went away: our own connections go first.
        for connection in (player.capture, player.counter):
            if connection:
                connection.close()
        player.capture = player.counter = False
        player.end_display()
        player.end_display = False
    elif command == "expect-log":
        if len(args) not in (1, 2):
            raise ScriptError("expect-log takes a text and an optional count")
        found = player.log_text().count(args[0])
        if (found == 0) if len(args) == 1 else (found != int(args[1])):
            raise Failure("the program's log holds \"%s\" %d times" % (args[0], found))
    elif command == "await-log":
        check_line(words)
        deadline = time.time() + (float(args[1]) if len(args) > 1 else AWAIT_SECONDS)
        while args[0] not in player.log_text():
            if time.time() >= deadline:
                raise Failure("the program's log does not hold \"%s\"" % args[0])
            if not player.running():
                raise Failure("the program ended and its log does not hold \"%s\"" % args[0])
            time.sleep(0.05)
    elif command == "no-window":
        if len(args) not in (1, 2):
            raise ScriptError("no-window takes a title and an optional count of seconds")
        player.no_window(args[0], float(args[1]) if len(args) > 1 else NO_WINDOW_SECONDS)
    elif command == "pad":
        raise ScriptError("pad buttons cannot be sent through X")
    else:
        raise ScriptError("unknown command %s" % command)


class Script:
    """The lines of a script, run in order; "repeat" ... "until" blocks run again
    until their picture holds."""

    def __init__(self):
        self.steps = []
        self.number = 0
        self.partner = {}
        # The copy of the program the line running talks to.
        self.current = None

    def load(self, lines):
        for number, line in enumerate(lines, 1):
            self.number = number
            words = shlex.split(COMMENT.sub("", line))
            if words:
                self.steps.append((number, words))
        open_blocks = []
        for index, (number, words) in enumerate(self.steps):
            self.number = number
            if words[0] == "repeat":
                try:
                    float(words[1] if len(words) == 2 else "")
                except ValueError:
                    raise ScriptError("repeat takes a count of seconds")
                open_blocks.append(index)
            elif words[0] == "if":
                for line in parse_if(words[1:])[1]:
                    check_line(line)
            elif words[0] == "until":
                if not open_blocks:
                    raise ScriptError("until without repeat")
                parse_conditions("until", words[1:])
                start = open_blocks.pop()
                self.partner[index] = start
        if open_blocks:
            self.number = self.steps[open_blocks[-1]][0]
            raise ScriptError("repeat without until")
        locked = set()
        for number, words in self.steps:
            self.number = number
            check_line(words)
            if words[0] == "lock":
                if words[1] in locked:
                    raise ScriptError("%s is locked already" % words[1])
                locked.add(words[1])
            elif words[0] == "unlock":
                if words[1] not in locked:
                    raise ScriptError("unlock %s without lock" % words[1])
                locked.discard(words[1])

    def run(self, first, verbose):
        deadlines = {}
        index = 0
        player = self.current = first
        while index < len(self.steps):
            self.number, words = self.steps[index]
            if verbose:
                print("play: %d: %s" % (self.number, " ".join(words)), flush=True)
            if words[0] == "copy":
                player = self.current = first.copy(words[1])
            elif words[0] == "repeat":
                deadlines[index] = player.frame_clock(frame_count(words[1] + "s"))
            elif words[0] == "until":
                start = self.partner[index]
                failed = unmet(player, parse_conditions("until", words[1:])[0])
                if failed is not None:
                    if deadlines[start]():
                        raise Failure("until: %s after %s s" % (failed, self.steps[start][1][1]))
                    index = start + 1
                    continue
            else:
                try:
                    run_line(player, words)
                except ValueError as e:  # a count or key that is no number
                    raise ScriptError(str(e))
            index += 1


def parse_size(text):
    """WIDTHxHEIGHT as two counts above 0, or None."""
    try:
        size = tuple(int(v) for v in text.split("x"))
    except ValueError:
        return None
    return size if len(size) == 2 and min(size) > 0 else None


def wine_storage(prefix):
    """The application data folder of the Wine prefix's user, where Windows keeps the saves."""
    users = os.path.join(prefix, "drive_c", "users")
    try:
        names = sorted(name for name in os.listdir(users) if name != "Public")
    except OSError:
        return None
    for name in names:
        folder = os.path.join(users, name, "AppData", "Roaming")
        if os.path.isdir(folder):
            return folder
    return None


def main():
    parser = argparse.ArgumentParser(description="Plays Kestrune from a script on Xvfb.")
    parser.add_argument("script", help="the script, or - for standard input")
    parser.add_argument("--out", default=os.path.join(repository_root(), "build", "play"),
                        help="folder for screenshots and the program's log (default: build/play)")
    parser.add_argument("--program", default=None, help="the program (default: make print-program)")
    parser.add_argument("--storage", default=None, help="folder for the saved slots (default: a fresh one)")
    parser.add_argument("--display", default=None, help="use this X display instead of a private Xvfb")
    parser.add_argument("--screen", default=None,
                        help="the size of the private Xvfb's screen (WIDTHxHEIGHT; default %s)" % SCREEN)
    parser.add_argument("--game-size", default="1920x1080", help="the game's size in the settings (WIDTHxHEIGHT)")
    parser.add_argument("--time-limit", type=int, default=0,
                        help="fail the line running after this many seconds, with the report of a failure "
                             "(a test runner's time-out ends the tool at once, and nothing is told)")
    parser.add_argument("--wine", default=None, metavar="PREFIX",
                        help="start the program (a Windows build) through Wine in this Wine prefix")
    parser.add_argument("-v", "--verbose", action="store_true", help="print each line as it runs")
    options = parser.parse_args()

    lines = (sys.stdin if options.script == "-" else open(options.script)).read().splitlines()
    # A script that cannot run is told before anything starts.
    script = Script()
    try:
        script.load(lines)
    except ScriptError as e:
        print("play: line %d: %s" % (script.number, e), file=sys.stderr)
        return 2
    if options.screen and options.display:
        print("play: --screen sizes the tool's own Xvfb, not the screen of --display", file=sys.stderr)
        return 2
    game_size, screen = parse_size(options.game_size), parse_size(options.screen or SCREEN)
    for size, name in ((game_size, "--game-size"), (screen, "--screen")):
        if size is None:
            print("play: %s takes WIDTHxHEIGHT" % name, file=sys.stderr)
            return 2
    tools = ("xdotool", "xwd", "xwininfo", "xdpyinfo", "convert") + (("wine",) if options.wine else ())
    for tool in tools:
        if shutil.which(tool) is None:
            print("play: skipped, %s is missing (scripts/setup installs it)" % tool, file=sys.stderr)
            return SKIP
    program = options.program or default_program()
    if not os.access(program, os.X_OK):
        print("play: no program at %s (make build)" % program, file=sys.stderr)
        return 2
    os.makedirs(options.out, exist_ok=True)
    # The program takes a relative XDG_DATA_HOME for none (and saves into the user's own data
    # folder), while the script's lines would look below the folder named: both get it absolute.
    if options.storage:
        options.storage = os.path.abspath(options.storage)
    if options.wine:
        options.wine = os.path.abspath(options.wine)
        options.storage = wine_storage(options.wine)
        if options.storage is None:
            print("play: %s holds no user folder (wineboot --init makes one)" % options.wine, file=sys.stderr)
            return 2
    storage = options.storage or tempfile.mkdtemp(prefix="kestrune_play_")
    xvfb = Xvfb("%dx%d" % screen)
    display = options.display
    if display is None:
        if not xvfb.start():
            print("play: skipped, Xvfb is missing, would not start or answered no client", file=sys.stderr)
            return SKIP
        display = xvfb.display
    player = Player(program, options.out, storage, display, options.verbose, game_size, options.wine)
    if options.display is None:
        player.end_display = xvfb.stop
    status = 0
    if options.time_limit > 0:
        def out_of_time(*_):
            raise Failure("the script ran past its time limit of %d s" % options.time_limit)

        signal.signal(signal.SIGALRM, out_of_time)
        signal.alarm(options.time_limit)
    try:
        script.run(player, options.verbose)
    except ScriptError as e:
        print("play: line %d: %s" % (script.number, e), file=sys.stderr)
        status = 2
    except Failure as e:
        print("play: line %d: %s" % (script.number, e), file=sys.stderr)
        status = 1
        (script.current or player).save_failure()
    finally:
        signal.alarm(0)
        for other in player.copies.values():
            other.kill()
        player.kill()
        for silent in player.sockets:
            silent.close()
        xvfb.stop()
        if options.storage is None:
            shutil.rmtree(storage, ignore_errors=True)
    return status


if __name__ == "__main__":
    # A test runner's time-out: the line running fails, and what it saw is reported.
    def ended(*_):
        raise Failure("the play tool was told to end (SIGTERM)")

    signal.signal(signal.SIGTERM, ended)
    sys.exit(main())
