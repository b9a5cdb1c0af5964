#!/usr/bin/env python3
"""Races every level of the game once with the autoplay and reports the levels whose race did not end.

    tools/level_sweep.py --race build/release/apps/race [--seed 7] [--jobs 4] [--lists 2,3,mixed,tuned]

Each list runs in its own headless autoplay: the 100 generated levels of two stages, of three stages
and of mixed length (level_data.json, picked by StageCountInLevel), and the built-in tuned levels
(LevelList). A season is made one won race long (LevelWinPoints), so the autoplay moves to the next
level after each win and retries a lost one; bonus levels are off. When a race does not end the
autoplay stops: the level it was on is recorded and the run goes on from the next level
(ExcludedLevelIds). Prints one line per list and the stalled levels; exits 1 when any race did not
end or a run failed to report.
"""

import argparse
import concurrent.futures
import json
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TUNED = [101 + i for i in range(32)]
LISTS = {"2": ("with2Stages", 2), "3": ("with3Stages", 3), "mixed": ("with2and3Stages", 0)}


def generated_order(key):
    with open(os.path.join(ROOT, "content", "levels", "level_data.json")) as f:
        data = json.load(f)
    for name, levels in data.items():
        if name.lower().endswith(key.lower()):
            return [level["levelId"] for level in levels]
    raise SystemExit(f"level_data.json has no list ending in {key}")


def run_once(race, seed, tunes, seasons, timeout):
    cmd = [race, "--headless", "--autoplay", "--seasons", str(seasons), "--max-races", str(seasons * 8),
           "--seed", str(seed), "--prefs", ":memory:", "--trace"]
    for key, value in tunes:
        cmd += ["--tune", f"{key}={value}"]
    out = subprocess.run(cmd, capture_output=True, text=True, timeout=timeout).stdout
    races, end = [], None
    for line in out.splitlines():
        if not line.startswith("{"):
            continue
        event = json.loads(line)
        if event["event"] == "autoplay_race":
            races.append(event)
        elif event["event"] == "autoplay_end":
            end = event
    return races, end


def sweep(name, race, seed, timeout):
    if name == "tuned":
        order, base = TUNED, [("LevelList", ",".join(map(str, TUNED))), ("StageCountInLevel", 2)]
    else:
        key, count = LISTS[name]
        order, base = generated_order(key), [("StageCountInLevel", count)]
    base += [("BonusLevelOn", 0), ("LevelWinPoints", 100000)]
    raced, won, stalled, races, errors = set(), set(), [], 0, []
    excluded = []
    while True:
        remaining = [level for level in order if level not in won and level not in stalled]
        if not remaining:
            break
        tunes = base + ([("ExcludedLevelIds", ",".join(map(str, excluded)))] if excluded else [])
        result, end = run_once(race, seed, tunes, len(remaining), timeout)
        races += len(result)
        for r in result:
            raced.add(r["levelId"])
            if r["state"] != 0:
                won.add(r["levelId"])
        if end and end["completed"]:
            break
        # The run stopped on the first level of the order it had not won yet.
        left = [level for level in order if level not in won and level not in stalled]
        if not left:
            break
        stuck = left[0]
        reason = end["reason"] if end else "no autoplay_end line"
        stalled.append((stuck, reason))
        if not end:
            errors.append(f"level {stuck}: the run ended without a report")
        excluded = sorted(won) + [s for s, _ in stalled]
    stalled_ids = [s for s, _ in stalled]
    return {"list": name, "levels": len(order), "raced": len(raced | set(stalled_ids)), "won": len(won),
            "races": races, "stalled": stalled, "errors": errors}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--race", default=os.path.join(ROOT, "build", "release", "apps", "race"))
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--lists", default="2,3,mixed,tuned")
    parser.add_argument("--timeout", type=int, default=7200, help="seconds of real time per autoplay run")
    args = parser.parse_args()
    names = args.lists.split(",")
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(lambda n: sweep(n, args.race, args.seed, args.timeout), names))
    bad = False
    for r in results:
        print(f"{r['list']:>6}: {r['levels']} levels, {r['raced']} raced, {r['won']} won, {r['races']} races, "
              f"{len(r['stalled'])} did not end")
        for level, reason in r["stalled"]:
            print(f"        level {level}: {reason}")
        for e in r["errors"]:
            print(f"        {e}")
        bad = bad or r["stalled"] or r["errors"]
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
