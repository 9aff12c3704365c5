"""Turns the benchmark program's JSON into bench/run's table."""

import json
import sys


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


def main(path, extra):
    with open(path) as f:
        data = json.load(f)
    runs = data["benchmarks"]
    context = data.get("context", {})
    rows, met_count, goals = [], 0, 0
    for r in runs:
        name = r["name"].split("/")[0]
        if r.get("error_occurred"):
            rows.append(f"| {name} | error: {r.get('error_message', '')} | | | | | NO |")
            goals += 1
            continue
        if "ours" not in r:
            continue
        ours, peer, goal = r["ours"], r["peer"], r["goal"]
        ours_min, peer_min = r.get("ours_min", ours), r.get("peer_min", peer)
        label = r.get("label", "")
        unit = size if r.get("bytes") else duration
        times = f"{both(ours_min, ours, unit)} | {label} {both(peer_min, peer, unit)}"
        if goal == 0:  # no goal of its own: a part of a figure that has one
            ratio = ours / peer if peer else float("inf")
            ratio_min = ours_min / peer_min if peer_min else float("inf")
            rows.append(f"| {name} | {times} | {ratio:.2f} × | {ratio_min:.2f} × | "
                        f"(part of the frame) | — |")
            continue
        goals += 1
        if r["sense"] > 0:  # at least `goal` times as fast as the peer
            ratio = peer / ours if ours else float("inf")
            ratio_min = peer_min / ours_min if ours_min else float("inf")
            met = ratio >= goal
            goal_text = f"≥ {goal:g} × as fast"
        else:  # at most `goal` times the limit
            ratio = ours / peer if peer else float("inf")
            ratio_min = ours_min / peer_min if peer_min else float("inf")
            met = ratio <= goal
            goal_text = f"≤ {goal:g} × the limit"
        met_count += met
        rows.append(f"| {name} | {times} | {ratio:.2f} × | {ratio_min:.2f} × | {goal_text} | "
                    f"{'yes' if met else 'NO'} |")
    level = context.get("blit level")
    if level:
        print(f"Blitters drawn at code level {level} (the best this processor runs: "
              f"{context.get('blit best', '?')}; TAV_BLIT=portable|avx2|avx512 forces one).")
    # The lines of the other benchmarks that are not rows: what they ran on.
    for line in extra.strip().splitlines():
        if line.strip() and not line.startswith("|"):
            print(line.strip())
    print()
    print("| figure | ours (min / median) | peer or limit (min / median) | ratio | "
          "ratio of minimums | goal | met |")
    print("|---|---|---|---|---|---|---|")
    for row in rows:
        print(row)
    for line in extra.strip().splitlines():
        if not line.startswith("|"):
            continue
        cells = line.strip().strip("|").split("|")
        if len(cells) == 6:  # a row without the ratio of minimums
            cells.insert(4, " — ")
        met = cells[-1].strip()
        if met in ("yes", "no", "NO"):
            goals += 1
            met_count += met == "yes"
        print("|" + "|".join(cells) + "|")
    print()
    print(f"{met_count} of {goals} goals met, judged on the medians. Ratio: the peer's time "
          f"over ours against a peer, our time over the limit against a limit.")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else "")
