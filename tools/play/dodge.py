"""A player for the play tool's "dodge" line: it looks at the game's window
many times a second, finds its ship at the bottom of the play field and the
enemies' bullets around it, and moves the ship left or right, through the X
server's keyboard, away from the bullets that would hit it. It sees what a
person sees and presses what a person presses; it reads nothing inside the
program.

What it knows of the game is what shows on the screen at 1920 x 1080 game
pixels: the play field's rectangle, the ship's teal colours, and the enemies'
bullets, the only magenta things on the field.

A look reads only the part of the field it needs, straight from the X server
(XCapture, by Xlib's XGetImage): no process is started for it, so the ship
keeps being steered many times a second also on a busy machine, where a
screenshot of the whole window by xwd takes a second or more.
"""

import ctypes
import ctypes.util
import select
import struct

# The play field in game pixels: left, top, width, height.
FIELD = (640, 55, 640, 930)
# How far the ship's centre stays from the field's sides (half the ship).
SHIP_HALF = 24
# Where the ship is looked for: a band at the bottom of the field.
SHIP_BAND = (905, 985)
# The part of the field watched around the ship: to the sides and above it.
WATCH_SIDE = 150
WATCH_ABOVE = 330
# How close (game pixels, sideways) a bullet passes the ship's centre and
# still counts as a hit to come: the ship's hit box, a bullet's half width
# and a margin for the time between two looks.
NEAR = 30
# How far the ship gets in one look (game pixels): Down is held with Left or
# Right, so it moves along the bottom at 9 / sqrt(2) pixels a frame, some 5
# frames between two looks.
STEP = 32


def parse_xwd(data):
    """The picture of an xwd dump (32 bits a pixel): width, height, bytes a
    row, the offset of the first pixel and whether bytes run B G R."""
    header = struct.unpack(">25I", data[:100])
    header_size, width, height = header[0], header[4], header[5]
    byte_order, bits, row = header[7], header[11], header[12]
    colours = header[19]
    if bits != 32:
        raise ValueError("xwd: %d bits a pixel" % bits)
    return width, height, row, header_size + colours * 12, byte_order == 0


class Picture:
    """One look at the window: its pixels, and the game's place on it. The
    pixels cover the whole window (an xwd dump), or, with `region`, only the
    rectangle (x, y, width, height) of it that was read; `layout` then gives
    the window's width and height and the pixels' row length, offset and
    order as parse_xwd does."""

    def __init__(self, data, game_size=(1920, 1080), layout=None, region=None):
        self.data = data
        self.width, self.height, self.row, self.start, self.lsb = layout or parse_xwd(data)
        self.region = region or (0, 0, self.width, self.height)
        gw, gh = game_size
        self.scale = min(self.width / gw, self.height / gh)
        self.ox = (self.width - gw * self.scale) / 2
        self.oy = (self.height - gh * self.scale) / 2

    def window_x(self, x):
        return int(self.ox + x * self.scale)

    def window_y(self, y):
        return int(self.oy + y * self.scale)

    def game_x(self, wx):
        return (wx - self.ox) / self.scale

    def game_y(self, wy):
        return (wy - self.oy) / self.scale

    def pixels(self, x0, y0, x1, y1, test, every=1):
        """Game positions (x, y) of the pixels of the rectangle (game pixels)
        whose colour passes test(r, g, b); with every = n, of every n-th pixel
        of every n-th row."""
        data, row, start = self.data, self.row, self.start
        rx, ry, rw, rh = self.region
        wx0, wx1 = max(rx, self.window_x(x0)), min(rx + rw, self.window_x(x1))
        wy0, wy1 = max(ry, self.window_y(y0)), min(ry + rh, self.window_y(y1))
        found = []
        for wy in range(wy0, wy1, every):
            at = start + (wy - ry) * row
            line = data[at + (wx0 - rx) * 4:at + (wx1 - rx) * 4]
            for i in range(0, len(line), 4 * every):
                if self.lsb:
                    b, g, r = line[i], line[i + 1], line[i + 2]
                else:
                    r, g, b = line[i + 1], line[i + 2], line[i + 3]
                if test(r, g, b):
                    found.append((self.game_x(wx0 + i // 4), self.game_y(wy)))
        return found


def is_bullet(r, g, b):
    """The enemies' bullets: magenta."""
    return r > 170 and g < 110 and 70 < b < 190


def is_ship(r, g, b):
    """The ship's teal body and its dark outline."""
    return r < 70 and 70 < g < 235 and b > r + 60 and abs(g - b) < 60 and g > r + 40


def find_ship(picture):
    """The x of the ship's centre in game pixels, or None when it does not
    show (it blinks after a hit)."""
    left, top, width, height = FIELD
    points = picture.pixels(left, SHIP_BAND[0], left + width, SHIP_BAND[1], is_ship, 2)
    if len(points) < 4:
        return None
    xs = sorted(x for x, _ in points)
    return xs[len(xs) // 2]


def danger(bullets, ship_x, ship_y, target):
    """How badly the bullets threaten a ship that moves from ship_x to target:
    the bullets near its path, the closer ones counting more."""
    low, high = min(ship_x, target), max(ship_x, target)
    total = 0.0
    for x, y in bullets:
        above = ship_y - y
        if above < -30:
            continue
        # Close bullets threaten the whole path; far ones only where the ship ends.
        if above < 90:
            inside = low - NEAR < x < high + NEAR
        else:
            inside = abs(x - target) < NEAR + above * 0.08
        if inside:
            total += 1.0 / (1.0 + max(0.0, above) / 50.0)
    return total


def choose(bullets, ship_x, ship_y, previous):
    """-1 (left), 0 (stay) or 1 (right): the move whose path, and the better
    of the moves after it, the bullets threaten least; staying put, then
    keeping on, when they threaten alike. The ship keeps to the field and
    leans towards its middle, where it has room on both sides."""
    left, _, width, _ = FIELD
    lowest, highest = left + SHIP_HALF, left + width - SHIP_HALF
    centre = left + width / 2

    def cost(start, move):
        target = min(highest, max(lowest, start + move * STEP))
        return target, danger(bullets, start, ship_y, target) + abs(target - centre) / 600.0

    best, best_score = 0, None
    for move in (0, previous, -1, 1):
        target, score = cost(ship_x, move)
        if move and target == ship_x:
            continue  # against a side
        score += 0.5 * min(cost(target, then)[1] for then in (-1, 0, 1))
        if move != 0 and move != previous:
            score += 0.01
        if best_score is None or score < best_score - 1e-9:
            best, best_score = move, score
    return best


class Dodger:
    """Keeps the ship away from the bullets while the play tool's dodge line runs."""

    def __init__(self, game_size=(1920, 1080)):
        self.game_size = game_size
        self.ship_x = FIELD[0] + FIELD[2] / 2
        self.move = 0

    def watched(self, width, height):
        """The rectangle of a window of this size that a look needs (x, y,
        width, height in window pixels): the field's width, from the highest
        bullet watched down to the bottom of the ship's band."""
        picture = Picture(b"", self.game_size, (width, height, 0, 0, True))
        left, top, field_width, _ = FIELD
        ship_y = (SHIP_BAND[0] + SHIP_BAND[1]) / 2
        x0, y0 = max(0, picture.window_x(left)), max(0, picture.window_y(max(top, ship_y - WATCH_ABOVE)))
        x1 = min(width, picture.window_x(left + field_width) + 1)
        y1 = min(height, picture.window_y(SHIP_BAND[1]) + 1)
        return x0, y0, max(0, x1 - x0), max(0, y1 - y0)

    def look(self, data):
        """One look at the window (an xwd dump, or a Picture); returns the
        move to make."""
        picture = data if isinstance(data, Picture) else Picture(data, self.game_size)
        seen = find_ship(picture)
        if seen is not None:
            self.ship_x = seen
        ship_y = (SHIP_BAND[0] + SHIP_BAND[1]) / 2
        left, top, width, _ = FIELD
        bullets = picture.pixels(max(left, self.ship_x - WATCH_SIDE), max(top, ship_y - WATCH_ABOVE),
                                 min(left + width, self.ship_x + WATCH_SIDE), SHIP_BAND[1], is_bullet, 2)
        self.move = choose(bullets, self.ship_x, ship_y, self.move)
        return self.move


class XImage(ctypes.Structure):
    """The head of Xlib's XImage, as far as a look reads it."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


def open_display(owner, x, display_name):
    """Opens the display through Xlib x for owner (an XCapture or XFrames), with an
    error handler that marks owner.failed: a window that went away fails that call,
    the player goes on. Sets owner.x, owner.failed, owner.on_error and owner.display."""
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XSetErrorHandler.restype = ctypes.c_void_p
    x.XSetErrorHandler.argtypes = [ERROR_HANDLER]
    owner.x = x
    owner.failed = False

    def on_error(display, event):
        owner.failed = True
        return 0

    owner.on_error = ERROR_HANDLER(on_error)  # kept alive: Xlib calls it
    x.XSetErrorHandler(owner.on_error)
    owner.display = x.XOpenDisplay(display_name.encode())
    if not owner.display:
        raise OSError("cannot open display %s" % display_name)


class XCapture:
    """Reads rectangles of a window from the X server through Xlib, in this
    process. Raises OSError where Xlib or the display is missing (the caller
    then looks by xwd)."""

    Z_PIXMAP = 2
    ALL_PLANES = ctypes.c_ulong(-1).value

    def __init__(self, display_name):
        name = ctypes.util.find_library("X11")
        if name is None:
            raise OSError("no Xlib")
        x = ctypes.CDLL(name)
        x.XGetImage.restype = ctypes.POINTER(XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
        x.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        open_display(self, x, display_name)

    def size(self, window):
        """The window's width and height, or None."""
        root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
        w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        self.failed = False
        ok = self.x.XGetGeometry(self.display, window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                                 ctypes.byref(w), ctypes.byref(h), ctypes.byref(border), ctypes.byref(depth))
        self.x.XSync(self.display, 0)
        if not ok or self.failed:
            return None
        return w.value, h.value

    def grab(self, window, rectangle):
        """The pixels of the rectangle (x, y, width, height) of the window:
        (bytes, bytes a row, whether they run B G R), or None."""
        rx, ry, rw, rh = rectangle
        if rw <= 0 or rh <= 0:
            return None
        self.failed = False
        image = self.x.XGetImage(self.display, window, rx, ry, rw, rh, self.ALL_PLANES, self.Z_PIXMAP)
        self.x.XSync(self.display, 0)
        if not image or self.failed:
            return None
        try:
            head = image.contents
            if head.bits_per_pixel != 32:
                return None
            return ctypes.string_at(head.data, head.bytes_per_line * head.height), head.bytes_per_line, \
                head.byte_order == 0
        finally:
            self.x.XDestroyImage(image)

    def rgb(self, window):
        """The whole window as (width, height, rows of R G B bytes), or None."""
        size = self.size(window)
        if size is None:
            return None
        width, height = size
        grabbed = self.grab(window, (0, 0, width, height))
        if grabbed is None:
            return None
        data, row, lsb = grabbed
        if row != width * 4:
            return None
        pixels = bytearray(width * height * 3)
        first, last = (2, 0) if lsb else (1, 3)
        pixels[0::3] = data[first::4]
        pixels[1::3] = data[(1 if lsb else 2)::4]
        pixels[2::3] = data[last::4]
        return width, height, bytes(pixels)

    def close(self):
        if self.display:
            self.x.XCloseDisplay(self.display)
            self.display = None

    def look(self, dodger, window):
        """A Picture of what the dodger needs to see of the window, or None."""
        size = self.size(window)
        if size is None:
            return None
        region = dodger.watched(*size)
        grabbed = self.grab(window, region)
        if grabbed is None:
            return None
        data, row, lsb = grabbed
        return Picture(data, dodger.game_size, (size[0], size[1], row, 0, lsb), region)


class FrameTally:
    """Tells frames apart in the damage a window reports. A frame is put into the window in one
    piece where the GL driver shares memory with the X server, but in strips from top to bottom
    where it cannot (each strip one damage report, some twenty a frame at 1280 x 1024): a report
    that starts no lower than the one before begins a frame. The part of a window off the screen
    reports no damage, so the bottom edge cannot tell. A report of several rectangles starts at
    the highest of them."""

    def __init__(self):
        self.count = 0
        self._top = None  # of the report coming in
        self._last_top = None  # of the last whole report

    def damaged(self, more, top):
        """One rectangle of a report; more: further rectangles of the same report follow."""
        self._top = top if self._top is None else min(self._top, top)
        if not more:
            if self._last_top is None or self._top <= self._last_top:
                self.count += 1
            self._last_top, self._top = self._top, None
        return self.count


class XFrames:
    """Counts the frames a window shows, by the X server's DAMAGE extension: each frame the
    program draws is put into its window, and the server tells every such change (FrameTally
    tells the frames apart). The play tool's waits count these frames, so a wait of N frames
    lasts N of the game's frames however slowly a busy machine runs the game. Raises OSError
    where Xlib, the extension or the window is missing (the caller then waits by the clock)."""

    REPORT_RAW_RECTANGLES = 0
    # Where a DamageNotify event keeps its "more rectangles follow" flag and the top of the
    # damaged rectangle (a 16-bit y after its x; 64-bit Xlib).
    MORE_AT = 52
    TOP_AT = 66

    def __init__(self, display_name, window):
        names = ctypes.util.find_library("X11"), ctypes.util.find_library("Xdamage")
        if None in names:
            raise OSError("no Xlib or no libXdamage")
        x, damage = ctypes.CDLL(names[0]), ctypes.CDLL(names[1])
        for name in ("XPending", "XConnectionNumber", "XFlush"):
            getattr(x, name).argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        damage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p]
        damage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        damage.XDamageCreate.restype = ctypes.c_ulong
        open_display(self, x, display_name)
        base, errors = ctypes.c_int(), ctypes.c_int()
        if not damage.XDamageQueryExtension(self.display, ctypes.byref(base), ctypes.byref(errors)):
            self.close()
            raise OSError("the X server has no DAMAGE extension")
        self.notify = base.value
        damage.XDamageCreate(self.display, window, self.REPORT_RAW_RECTANGLES)
        x.XSync(self.display, 0)
        if self.failed:
            self.close()
            raise OSError("no window %#x" % window)
        self.event = ctypes.create_string_buffer(192)  # an XEvent
        self.tally = FrameTally()

    def poll(self, seconds=0.0):
        """Takes in the frames shown so far, waiting up to `seconds` for one when none is
        waiting; returns how many have been counted since the counter began."""
        x = self.x
        if self.display and x.XPending(self.display) == 0 and seconds > 0:
            select.select([x.XConnectionNumber(self.display)], [], [], seconds)
        while self.display and x.XPending(self.display):
            x.XNextEvent(self.display, self.event)
            if struct.unpack_from("=i", self.event, 0)[0] & 0x7F != self.notify:
                continue
            more = struct.unpack_from("=i", self.event, self.MORE_AT)[0]
            self.tally.damaged(more, struct.unpack_from("=h", self.event, self.TOP_AT)[0])
        return self.count

    @property
    def count(self):
        return self.tally.count

    def close(self):
        if self.display:
            self.x.XCloseDisplay(self.display)
            self.display = None


class XFocusTaker:
    """A window of the play tool's own, one pixel beside the screen where it covers nothing, that
    takes the input focus from the game's window as another program's window does (the game is
    told it lost the focus; keys held stay down) and goes away again. Raises OSError where Xlib or
    the display is missing, or where the focus cannot be had."""

    REVERT_TO_PARENT = 2
    CURRENT_TIME = 0

    def __init__(self, display_name):
        name = ctypes.util.find_library("X11")
        if name is None:
            raise OSError("no Xlib")
        x = ctypes.CDLL(name)
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
        x.XCreateSimpleWindow.restype = ctypes.c_ulong
        x.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
        open_display(self, x, display_name)
        self.window = x.XCreateSimpleWindow(self.display, x.XDefaultRootWindow(self.display), -1, -1, 1, 1, 0, 0, 0)
        x.XMapWindow(self.display, self.window)
        x.XSync(self.display, 0)
        # Without a window manager a mapped window is viewable at once, and may take the focus.
        x.XSetInputFocus(self.display, self.window, self.REVERT_TO_PARENT, self.CURRENT_TIME)
        x.XSync(self.display, 0)
        if self.failed:
            self.close()
            raise OSError("the focus could not be taken")

    def close(self):
        if self.display:
            self.x.XDestroyWindow(self.display, self.window)
            self.x.XCloseDisplay(self.display)
            self.display = None
