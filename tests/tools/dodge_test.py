"""The play tool's dodging player on made-up pictures of the game's window."""

import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "play"))

import dodge  # noqa: E402

BACKGROUND = (245, 245, 248)
SHIP = (28, 104, 140)
BULLET = (226, 40, 120)
PLAYER_SHOT = (121, 203, 245)


class Window:
    """An xwd dump (32 bits a pixel, B G R X) of a window showing the game at
    half its size, with rectangles painted in game pixels."""

    def __init__(self, width=960, height=540, extra_rows=0):
        self.width, self.height = width, height + extra_rows
        self.pixels = bytearray(bytes((BACKGROUND[2], BACKGROUND[1], BACKGROUND[0], 0)) * (self.width * self.height))
        self.top = extra_rows // 2

    def paint(self, x, y, w, h, colour):
        """A rectangle in game pixels (1920 x 1080, placed as the game places it)."""
        scale = 0.5
        for wy in range(int(self.top + y * scale), int(self.top + (y + h) * scale)):
            for wx in range(int(x * scale), int((x + w) * scale)):
                i = (wy * self.width + wx) * 4
                self.pixels[i:i + 3] = bytes((colour[2], colour[1], colour[0]))

    def dump(self):
        header = [100, 7, 2, 24, self.width, self.height, 0, 0, 32, 0, 32, 32, self.width * 4, 5, 0xFF0000,
                  0xFF00, 0xFF, 8, 0, 0, self.width, self.height, 0, 0, 0]
        return struct.pack(">25I", *header) + bytes(self.pixels)


def ship_at(window, x):
    window.paint(x - 20, 930, 40, 40, SHIP)


class DodgeTest(unittest.TestCase):
    def test_finds_the_ship_at_the_bottom_of_the_field(self):
        for x in (700, 960, 1200):
            window = Window()
            ship_at(window, x)
            window.paint(x - 5, 850, 10, 60, PLAYER_SHOT)  # its own shots do not count
            dodger = dodge.Dodger()
            dodger.look(window.dump())
            self.assertAlmostEqual(dodger.ship_x, x, delta=4)

    def test_a_window_taller_than_the_game_is_read_where_the_game_is(self):
        window = Window(extra_rows=100)
        ship_at(window, 800)
        dodger = dodge.Dodger()
        dodger.look(window.dump())
        self.assertAlmostEqual(dodger.ship_x, 800, delta=4)

    def test_stays_put_while_nothing_comes(self):
        window = Window()
        ship_at(window, 960)
        window.paint(1200, 200, 12, 16, BULLET)  # far away
        self.assertEqual(dodge.Dodger().look(window.dump()), 0)

    def test_leaves_the_path_of_a_bullet_coming_down_on_it(self):
        window = Window()
        ship_at(window, 960)
        window.paint(955, 860, 12, 16, BULLET)
        self.assertNotEqual(dodge.Dodger().look(window.dump()), 0)

    def test_moves_away_from_the_side_the_bullets_come_on(self):
        for side in (-1, 1):
            window = Window()
            ship_at(window, 960)
            for y in range(780, 900, 30):
                window.paint(960 + side * 20 - 6, y, 12, 16, BULLET)
            self.assertEqual(dodge.Dodger().look(window.dump()), -side)

    def test_never_pushes_against_a_side_of_the_field(self):
        window = Window()
        ship_at(window, 664)  # as far left as the ship goes
        window.paint(640, 860, 60, 16, BULLET)
        self.assertEqual(dodge.Dodger().look(window.dump()), 1)

    def test_keeps_the_last_place_while_the_ship_blinks(self):
        window = Window()
        ship_at(window, 1100)
        dodger = dodge.Dodger()
        dodger.look(window.dump())
        dodger.look(Window().dump())  # the ship hidden for a moment
        self.assertAlmostEqual(dodger.ship_x, 1100, delta=4)

    def test_a_look_at_the_watched_part_alone_sees_what_a_look_at_the_window_sees(self):
        for extra_rows, ship, bullets in ((0, 960, [(955, 860)]), (100, 700, [(690, 800), (720, 880)]),
                                          (0, 1200, [(1230, 700), (1180, 890)])):
            window = Window(extra_rows=extra_rows)
            ship_at(window, ship)
            for x, y in bullets:
                window.paint(x, y, 12, 16, BULLET)
            window.paint(1000, 100, 12, 16, BULLET)  # above the watched part
            whole, part = dodge.Dodger(), dodge.Dodger()
            x, y, w, h = part.watched(window.width, window.height)
            self.assertLess(w * h, window.width * window.height / 3)
            rows = b"".join(bytes(window.pixels[((y + r) * window.width + x) * 4:((y + r) * window.width + x + w) * 4])
                            for r in range(h))
            seen = dodge.Picture(rows, part.game_size, (window.width, window.height, w * 4, 0, True), (x, y, w, h))
            self.assertEqual(part.look(seen), whole.look(window.dump()))
            self.assertEqual(part.ship_x, whole.ship_x)


class FrameTallyTest(unittest.TestCase):
    def test_a_frame_counts_once_however_it_is_put_into_the_window(self):
        whole = [(0, 0)]
        strips = [(0, top) for top in range(0, 1024, 51)]
        # A report of two rectangles, the lower one first.
        two_pieces = [(1, 512), (0, 0)]
        # A window below the screen's top edge shows, and reports, its lower part only.
        lower_part = [(0, 300)]
        cases = {"whole": whole, "strips": strips, "two pieces": two_pieces, "lower part": lower_part}
        for name, reports in cases.items():
            with self.subTest(name):
                tally = dodge.FrameTally()
                for _ in range(3):
                    for more, top in reports:
                        tally.damaged(more, top)
                self.assertEqual(tally.count, 3)

    def test_a_frame_is_counted_when_its_first_report_comes_in(self):
        tally = dodge.FrameTally()
        self.assertEqual([tally.damaged(0, top) for top in (0, 51, 102, 0, 51)], [1, 1, 1, 2, 2])


if __name__ == "__main__":
    unittest.main()
