# SPDX-License-Identifier: GPL-2.0-or-later
"""Turns the benchmark program's JSON, and the other benchmarks' rows, of
one or more runs into bench/run's table. A figure is judged on its worst
run: each run's figure is the ratio of its medians (or the median of its
pairs' ratios where the benchmark gives it), and a goal is met only when it
holds in every run."""

import argparse
import json
import re


def duration(seconds):
    for unit, scale in (("s", 1), ("ms", 1e-3), ("µs", 1e-6)):
        if seconds >= scale:
            return f"{seconds / scale:.3g} {unit}"
    return f"{seconds / 1e-9:.3g} ns"


def size(n):
    return f"{n / 1024:.0f} KiB"


def both(lo, mid, unit=duration):
    """A time as 'minimum / median', or one figure where they agree."""
    if lo == mid:
        return unit(mid)
    return f"{unit(lo)} / {unit(mid)}"


class Figure:
    """One figure over the runs: each run's ratio and cells, and the row
    of the run that judges it."""

    def __init__(self, name):
        self.name = name
        self.runs = []  # (ratio, met or None, cells of the row), one a run

    def worst(self, worse):
        """The run that judges the figure: a run that misses its goal
        first, then the one that `worse` ranks lowest."""
        missed = [r for r in self.runs if r[1] is False]
        pool = missed or self.runs
        return min(pool, key=lambda r: worse(r[0]))


def benchmark_figures(paths):
    figures, order, context = {}, [], {}
    for path in paths:
        with open(path) as f:
            data = json.load(f)
        context = data.get("context", context)
        for r in data["benchmarks"]:
            name = r["name"].split("/")[0]
            fig = figures.get(name)
            if fig is None:
                fig = figures[name] = Figure(name)
                order.append(name)
            if r.get("error_occurred"):
                fig.runs.append((0.0, False, {"error": r.get("error_message", "")}))
                continue
            if "ours" not in r:
                continue
            ours, peer, goal, s = r["ours"], r["peer"], r["goal"], r["sense"]
            ours_min, peer_min = r.get("ours_min", ours), r.get("peer_min", peer)
            unit = size if r.get("bytes") else duration
            cells = {
                "ours": both(ours_min, ours, unit),
                "peer": f"{r.get('label', '')} {both(peer_min, peer, unit)}",
                "goal": goal, "sense": s,
            }
            if s > 0 and goal != 0:  # at least `goal` times as fast as the peer
                ratio = peer / ours if ours else float("inf")
                met = ratio >= goal
            else:  # at most `goal` times the limit, or a part without a goal
                # The median of pairs' ratios where the benchmark gives one.
                ratio = r.get("pair_ratio") or (ours / peer if peer else float("inf"))
                met = None if goal == 0 else ratio <= goal
            fig.runs.append((ratio, met, cells))
    return [figures[n] for n in order if figures[n].runs], context


def ratio_of(cell):
    try:
        return float(cell.replace("×", "").strip())
    except ValueError:
        return None


def extra_figures(texts):
    """The rows other benchmarks print, in the table's Markdown columns
    (with or without the ratio of minimums), and their other lines."""
    figures, order, notes = {}, [], []
    for text in texts:
        for line in text.strip().splitlines():
            line = line.strip()
            if not line:
                continue
            if not line.startswith("|"):
                if line not in notes:
                    notes.append(line)
                continue
            cells = [c.strip() for c in line.strip("|").split("|")]
            if len(cells) == 7:  # the ratio of minimums: not one of this table's columns
                del cells[4]
            if len(cells) != 6:
                continue
            # A row's name may carry a figure of its own run (the seconds
            # played, the rate measured): the runs of one figure match
            # without their numbers.
            key = re.sub(r"\d+\.\d+", "#", cells[0])
            met = {"yes": True, "no": False, "NO": False}.get(cells[5])
            fig = figures.get(key)
            if fig is None:
                fig = figures[key] = Figure(key)
                order.append(key)
            fig.runs.append((ratio_of(cells[3]), met, cells))
    return [figures[n] for n in order], notes


def ratios(fig):
    """Each run's ratio: as the other benchmarks printed it, or to 2 places."""
    def one(ratio, cells):
        if isinstance(cells, list):
            return cells[3].replace("×", "").strip() or "—"
        return f"{ratio:.2f}"
    return ", ".join(one(r, c) for r, _, c in fig.runs)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--json", nargs="+", required=True)
    ap.add_argument("--extra", nargs="*", default=[])
    args = ap.parse_args()
    texts = []
    for path in args.extra:
        with open(path) as f:
            texts.append(f.read())
    bench, context = benchmark_figures(args.json)
    extra, notes = extra_figures(texts)
    runs = len(args.json)

    rows, met_count, goals = [], 0, 0
    for fig in bench:
        ratio, met, cells = fig.runs[0]
        if "error" in cells:
            rows.append(f"| {fig.name} | error: {cells['error']} | | | | | NO |")
            goals += 1
            continue
        goal, s = cells["goal"], cells["sense"]
        faster = s > 0 and goal != 0
        ratio, met, cells = fig.worst((lambda r: r) if faster else (lambda r: -r))
        if goal == 0:
            goal_text, met_text = "(part of the frame)", "—"
        else:
            goals += 1
            met_count += bool(met)
            goal_text = f"≥ {goal:g} × as fast" if faster else f"≤ {goal:g} × the limit"
            met_text = "yes" if met else "NO"
        rows.append(f"| {fig.name} | {cells['ours']} | {cells['peer']} | {ratios(fig)} | "
                    f"{ratio:.2f} × | {goal_text} | {met_text} |")
    for fig in extra:
        goal_cell = fig.runs[0][2][4]
        if "≥" in goal_cell:
            worse = lambda r: r if r is not None else float("inf")
        elif "≤" in goal_cell:
            worse = lambda r: -r if r is not None else float("inf")
        else:  # a band around 1
            worse = lambda r: -abs(r - 1) if r is not None else float("inf")
        ratio, met, cells = fig.worst(worse)
        if met is not None:
            goals += 1
            met_count += met
        rows.append(f"| {cells[0]} | {cells[1]} | {cells[2]} | {ratios(fig)} | {cells[3]} | "
                    f"{cells[4]} | {cells[5]} |")

    level = context.get("blit level")
    if level:
        print(f"Blitters drawn at code level {level} (the best this processor runs: "
              f"{context.get('blit best', '?')}; TAV_BLIT=portable|avx2|avx512 forces one).")
    for line in notes:
        print(line)
    print()
    print("| figure | ours (min / median), worst run | peer or limit (min / median) | "
          "ratio of medians, each run | worst run | goal | met |")
    print("|---|---|---|---|---|---|---|")
    for row in rows:
        print(row)
    print()
    print(f"{met_count} of {goals} goals met in every one of {runs} run{'s' if runs != 1 else ''}. "
          f"Ratio: the peer's time over ours against a peer, our time over the limit against "
          f"a limit, of the medians (the median of the pairs' ratios where the figure says \"pairs\"); the "
          f"times are those of the worst run.")


if __name__ == "__main__":
    main()
