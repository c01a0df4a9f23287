"""A player for the play tool's "dodge" line: it looks at the game's window
many times a second, finds its ship at the bottom of the play field and the
enemies' bullets around it, and moves the ship left or right, through the X
server's keyboard, away from the bullets that would hit it. It sees what a
person sees and presses what a person presses; it reads nothing inside the
program.

What it knows of the game is what shows on the screen at 1920 x 1080 game
pixels: the play field's rectangle, the ship's teal colours, and the enemies'
bullets, the only magenta things on the field.
"""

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
    """One look at the window: its pixels, and the game's place on it."""

    def __init__(self, data, game_size=(1920, 1080)):
        self.data = data
        self.width, self.height, self.row, self.start, self.lsb = parse_xwd(data)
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
        wx0, wx1 = max(0, self.window_x(x0)), min(self.width, self.window_x(x1))
        wy0, wy1 = max(0, self.window_y(y0)), min(self.height, self.window_y(y1))
        found = []
        for wy in range(wy0, wy1, every):
            line = data[start + wy * row + wx0 * 4:start + wy * row + wx1 * 4]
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

    def look(self, data):
        """One look at an xwd dump of the window; returns the move to make."""
        picture = Picture(data, self.game_size)
        seen = find_ship(picture)
        if seen is not None:
            self.ship_x = seen
        ship_y = (SHIP_BAND[0] + SHIP_BAND[1]) / 2
        left, top, width, _ = FIELD
        bullets = picture.pixels(max(left, self.ship_x - WATCH_SIDE), max(top, ship_y - WATCH_ABOVE),
                                 min(left + width, self.ship_x + WATCH_SIDE), SHIP_BAND[1], is_bullet, 2)
        self.move = choose(bullets, self.ship_x, ship_y, self.move)
        return self.move
