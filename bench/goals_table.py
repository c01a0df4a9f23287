#!/usr/bin/env python3
"""One table of every goal the benchmark programs stated (the lines bench/Goals.h appends to
the file KESTRUNE_BENCH_GOALS names), and the machine's load while they ran: the 1-minute load
average at each program's end, beside the processors online (loaded when it stayed at half of them
or more).
Exits 1 when a goal is not met or no goal was stated."""

import sys


def main() -> int:
    if len(sys.argv) != 2:
        print("usage: goals_table.py GOALS_FILE", file=sys.stderr)
        return 2
    rows, loads = [], []
    try:
        with open(sys.argv[1], encoding="utf-8") as f:
            for line in f:
                fields = line.rstrip("\n").split("\t")
                if len(fields) == 8:
                    rows.append(fields)
                elif len(fields) == 4 and fields[1] == "#load":
                    loads.append((float(fields[2]), int(fields[3])))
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
    if loads:
        low, high = min(l for l, _ in loads), max(l for l, _ in loads)
        processors = max(p for _, p in loads)
        state = ("loaded, every processor busy" if low >= processors else
                 "loaded" if low >= processors / 2 else "not loaded throughout")
        print(f"\nMachine load: 1-minute load average {low:.1f} to {high:.1f} at the programs' ends, "
              f"{processors} processors: {state}")
    missed = sum(1 for r in rows if r[6] != "MET")
    print(f"\n{len(rows) - missed} of {len(rows)} goals met" + (f", {missed} NOT MET" if missed else ""))
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
