"""Turns the benchmark program's JSON into bench/run's table."""

import json
import sys


def duration(seconds):
    for unit, scale in (("s", 1), ("ms", 1e-3), ("µs", 1e-6)):
        if seconds >= scale:
            return f"{seconds / scale:.3g} {unit}"
    return f"{seconds / 1e-9:.3g} ns"


def main(path, extra):
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    rows, met_count, goals = [], 0, 0
    for r in runs:
        name = r["name"].split("/")[0]
        if r.get("error_occurred"):
            rows.append(f"| {name} | error: {r.get('error_message', '')} | | | | NO |")
            goals += 1
            continue
        if "ours" not in r:
            continue
        ours, peer, goal = r["ours"], r["peer"], r["goal"]
        label = r.get("label", "")
        if goal == 0:  # no goal of its own: a part of a figure that has one
            ratio = ours / peer if peer else float("inf")
            rows.append(f"| {name} | {duration(ours)} | {label} {duration(peer)} | "
                        f"{ratio:.2f} × | (part of the frame) | — |")
            continue
        goals += 1
        if r["sense"] > 0:  # at least `goal` times as fast as the peer
            ratio = peer / ours if ours else float("inf")
            met = ratio >= goal
            goal_text = f"≥ {goal:g} × as fast"
        else:  # at most `goal` times the limit
            ratio = ours / peer if peer else float("inf")
            met = ratio <= goal
            goal_text = f"≤ {goal:g} × the limit"
        met_count += met
        rows.append(f"| {name} | {duration(ours)} | {label} {duration(peer)} | "
                    f"{ratio:.2f} × | {goal_text} | {'yes' if met else 'NO'} |")
    print("| figure | ours | peer or limit | ratio | goal | met |")
    print("|---|---|---|---|---|---|")
    for row in rows:
        print(row)
    if extra.strip():
        print(extra.strip())
    print()
    print(f"{met_count} of {goals} goals met. Ratio: the peer's time over ours "
          f"against a peer, our time over the limit against a limit.")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else "")
