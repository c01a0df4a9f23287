"""The memory tool's verdict on a phase, from made-up samples and program logs."""

import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "memory"))

import memory_run  # noqa: E402

MB = memory_run.MB


def log_of(*plays):
    """A program log with the title, then a play for each list of resident figures (MB)."""
    lines = ["memory game::TitleState start: resident 120.0 MB (peak 120.0 MB), heap in use 30.0 MB"]
    for play in plays:
        lines.append("memory game::PlayState start: resident 150.0 MB (peak 150.0 MB)")
        lines += ["memory game::PlayState frame %d: resident %.1f MB (peak 260.0 MB)" % (300 * (i + 1), mb)
                  for i, mb in enumerate(play)]
        lines.append("memory game::TitleState start: resident 170.0 MB (peak 260.0 MB)")
    return "\n".join(lines) + "\n"


def verdict(phase, peak, log, status=0):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "program.log")
        with open(path, "w") as f:
            f.write(log)
        reports, play = memory_run.read_reports(path)
    run = {"status": status, "output": "", "samples": [(0, 200 * MB, peak * MB)] * 10, "reports": reports,
           "play": play, "seconds": 1}
    printed = io.StringIO()
    with contextlib.redirect_stdout(printed):
        met = memory_run.summary(phase, "this", run)
    return met, printed.getvalue()


class Verdict(unittest.TestCase):
    def test_the_peak_the_rest_and_the_end_of_the_play_all_count(self):
        ten = [236.0] * 10
        cases = [
            # phase, peak, the plays' reports, play.py's status, met, words printed
            ("stage1", 239.0, [ten], 0, True, "the play at rest 236.0 to 236.0 MB (limit 240 MB: met)"),
            ("stage1", 241.0, [ten], 0, False, "(limit 240 MB: NOT met)"),
            # endless may peak above its rest limit, up to its own peak limit
            ("endless", 255.0, [ten], 0, True, "(limit 256 MB: met)"),
            ("endless", 257.0, [ten], 0, False, "(limit 256 MB: NOT met)"),
            # the last fifth of the play's reports is over the rest limit, the first four fifths not
            ("endless", 250.0, [[236.0] * 8 + [241.0, 239.0]], 0, False, "239.0 to 241.0 MB (limit 240 MB: NOT met)"),
            # an earlier play over the limit, before the last fifth of all the plays' reports
            ("endless", 250.0, [[242.0] * 10, ten], 0, True, "the play at rest 236.0 to 236.0 MB (limit 240 MB: met)"),
            ("stage1", 236.0, [ten], 1, False, "the play did not run to its end"),
            ("stage1", 236.0, [], 0, False, "no report of the program's play"),
            # the title has no rest limit
            ("title", 127.0, [], 0, True, "(limit 128 MB: met)"),
        ]
        for phase, peak, plays, status, met, words in cases:
            with self.subTest(phase=phase, peak=peak, plays=plays, status=status):
                got, printed = verdict(phase, peak, log_of(*plays), status)
                self.assertEqual(got, met, printed)
                self.assertIn(words, printed)


if __name__ == "__main__":
    unittest.main()
