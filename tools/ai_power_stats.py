#!/usr/bin/env python3
"""How much the AI's power decides a race: the player bot's win rate at two fixed AI powers.

    tools/ai_power_stats.py --race build/release/apps/race [--races 200] [--powers 10,90] [--jobs 4]

For each power, seeded headless autoplays (seeds 1, 2, ...; 20 races each) race with the AI power
held fixed (AIStartValue, with no rise or fall after a result) and bonus levels off, until the
asked number of races is reached. Per power it prints the player's win rate (first across the
line), the share of races it did not finish last, the knock-downs of the player and of the AI
racers per race, the AI's waits at decision points, and how often all racers of a race crossed
the line in one frame (and how often any two did), with the levels of the races all racers crossed
together.
"""

import argparse
import concurrent.futures
import json
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RACES_PER_RUN = 20


def run(race, power, seed):
    cmd = [race, "--headless", "--autoplay", "--seasons", "1000", "--max-races", str(RACES_PER_RUN),
           "--seed", str(seed), "--prefs", ":memory:", "--trace", "--tune", f"AIStartValue={power}",
           "--tune", "AiIncreaseValue=0", "--tune", "AiDecreaseValue=0", "--tune", "BonusLevelOn=0"]
    out = subprocess.run(cmd, capture_output=True, text=True).stdout
    races, finishes, knocks, decisions = [], [], {"player": 0, "ai": 0}, {"wait": 0, "go": 0}
    for line in out.splitlines():
        if not line.startswith("{"):
            continue
        e = json.loads(line)
        kind = e["event"]
        if kind == "racer_finished":
            finishes.append((e["racer"], e["frame"]))
        elif kind == "knocked_down":
            knocks["player" if e["player"] else "ai"] += 1
        elif kind == "ai_decision":
            decisions[e["decision"]] += 1
        elif kind == "screen_shown" and e["panel"] == "GamePlay":
            # Racers run on through the result's delay: finishes written after a result, before
            # the next race shows, belong to it.
            if races and finishes:
                races[-1]["finishes"] += finishes
            finishes = []
        elif kind == "autoplay_race":
            races.append({"race": e, "finishes": finishes})
            finishes = []
    if races and finishes:
        races[-1]["finishes"] += finishes
    return races, knocks, decisions


def summarise(power, runs):
    races = [r for rs, _, _ in runs for r in rs]
    n = len(races) or 1
    wins = sum(1 for r in races if r["race"]["rank"] == 1)
    not_last = sum(1 for r in races if r["race"]["state"] != 0)
    all_same = any_same = 0
    tied_levels = {}
    for r in races:
        frames = {}
        for name, frame in r["finishes"]:
            frames.setdefault(name, frame)
        count = len(r["race"]["racers"])
        values = list(frames.values())
        if len(values) == count and count > 1 and len(set(values)) == 1:
            all_same += 1
            level = r["race"]["levelId"]
            tied_levels[level] = tied_levels.get(level, 0) + 1
        if len(values) != len(set(values)):
            any_same += 1
    levels = {r["race"]["levelId"] for r in races}
    player = sum(k["player"] for _, k, _ in runs)
    ai = sum(k["ai"] for _, k, _ in runs)
    waits = sum(d["wait"] for _, _, d in runs)
    goes = sum(d["go"] for _, _, d in runs)
    return (f"AI power {power:>3}: {len(races)} races, player won {wins / n:.1%}, not last {not_last / n:.1%}; "
            f"knock-downs player {player} ({player / n:.2f}/race), AI {ai} ({ai / n:.2f}/race); "
            f"AI decisions wait {waits}, go {goes}; all racers in one frame {all_same} ({all_same / n:.1%}), "
            f"any two in one frame {any_same} ({any_same / n:.1%}); levels raced {len(levels)}, "
            f"all-in-one-frame races by level {dict(sorted(tied_levels.items()))}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--race", default=os.path.join(ROOT, "build", "release", "apps", "race"))
    parser.add_argument("--races", type=int, default=200)
    parser.add_argument("--powers", default="10,90")
    parser.add_argument("--jobs", type=int, default=4)
    args = parser.parse_args()
    powers = [int(p) for p in args.powers.split(",")]
    seeds = range(1, (args.races + RACES_PER_RUN - 1) // RACES_PER_RUN + 1)
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        jobs = {p: [pool.submit(run, args.race, p, s) for s in seeds] for p in powers}
        for p in powers:
            print(summarise(p, [j.result() for j in jobs[p]]), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
