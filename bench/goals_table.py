#!/usr/bin/env python3
"""One table of every goal the benchmark programs stated (the lines bench/Goals.h appends to
the file KESTRUNE_BENCH_GOALS names). Exits 1 when a goal is not met or no goal was stated."""

import sys


def main() -> int:
    if len(sys.argv) != 2:
        print("usage: goals_table.py GOALS_FILE", file=sys.stderr)
        return 2
    rows = []
    try:
        with open(sys.argv[1], encoding="utf-8") as f:
            for line in f:
                fields = line.rstrip("\n").split("\t")
                if len(fields) == 8:
                    rows.append(fields)
    except OSError as e:
        print(f"goals_table: {e}", file=sys.stderr)
        return 1
    if not rows:
        print("goals_table: no benchmark stated a goal", file=sys.stderr)
        return 1
    head = ("program", "goal", "figure", "limit", "verdict", "detail")
    table = [(p.removeprefix("bench_"), g, f"{fig} {unit}".strip(), f"{bound} {limit} {unit}".strip(), v, d)
             for p, g, fig, bound, limit, unit, v, d in rows]
    widths = [max(len(r[i]) for r in [head, *table]) for i in range(len(head) - 1)]
    print("\nGoals of every benchmark:")
    for r in [head, *table]:
        print("  " + "  ".join(c.ljust(w) for c, w in zip(r, widths)) + "  " + r[-1])
    missed = sum(1 for r in rows if r[6] != "MET")
    print(f"\n{len(rows) - missed} of {len(rows)} goals met" + (f", {missed} NOT MET" if missed else ""))
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
