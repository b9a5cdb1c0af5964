#!/usr/bin/env bash
# Kills a seeded autoplay with SIGKILL at random moments, TRIALS times, each trial going on from
# the store the last one left. After every kill the store file must pass SQLite's integrity check
# and hold the progress after the last race the run reported, or after the one before it (the
# race whose result was being written): never a mix of two races, never less.
#   tests/crash/kill_autoplay.sh 20           the short run of ./check
#   tests/crash/kill_autoplay.sh 1000         the long run
# RACE_BIN names the game executable (default build/asan/apps/race), KILL_SEED the seed of the
# kill moments (default: from the clock, printed).
set -euo pipefail
cd "$(dirname "$0")/../.."
trials=${1:?usage: kill_autoplay.sh TRIALS}
race=${RACE_BIN:-build/asan/apps/race}
seed=${KILL_SEED:-$(date +%s)}
[ -x "$race" ] || { echo "kill: no game executable at $race" >&2; exit 1; }
command -v sqlite3 >/dev/null || { echo "kill: needs the sqlite3 command (scripts/bootstrap installs it)" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
store="$dir/prefs.sqlite"
RANDOM=$seed
echo "kill: $trials kills of $race, kill seed $seed"

# "season stage gold aiPower" as the store holds it, absent keys read as the game reads them.
stored() {
  local season stage gold power
  season=$(sqlite3 "$store" "SELECT value FROM prefs WHERE key = 'CurrentSeason'" 2>/dev/null || true)
  stage=$(sqlite3 "$store" "SELECT value FROM prefs WHERE key = 'CurrentStage'" 2>/dev/null || true)
  gold=$(sqlite3 "$store" "SELECT value FROM prefs WHERE key = 'GoldCount'" 2>/dev/null || true)
  power=$(sqlite3 "$store" "SELECT max(1, min(value, 90)) FROM prefs WHERE key = 'AiPower'" 2>/dev/null || true)
  echo "${season:-1} ${stage:-0} ${gold:-50} ${power:-10}"
}

# The same four numbers from each race line of a trace, in order.
reported() {
  sed -n 's/.*"event":"autoplay_race".*"goldAfter":\([0-9-]*\),"aiPowerBefore":[0-9-]*,"aiPowerAfter":\([0-9-]*\),"season":\([0-9-]*\),"stage":\([0-9-]*\),.*/\3 \4 \1 \2/p' "$1"
}

corrupt=0 mismatched=0 races=0 lostAtMostOne=0
for ((trial = 1; trial <= trials; ++trial)); do
  before=$(stored)
  trace="$dir/trace-$trial"
  "$race" --headless --autoplay --seasons 100000 --seed $((seed + trial)) --prefs "$store" --trace \
    --tune BonusLevelOn=0 >"$trace" 2>/dev/null &
  pid=$!
  # After 0 or 1 reported races (a sanitizer build takes seconds per race, so a plain clock
  # would mostly kill before any result is written), then anywhere in the next two seconds.
  wantRaces=$((RANDOM % 2))
  for ((wait = 0; wait < 600; ++wait)); do
    # The background job may not have created the trace yet: no file counts as no races.
    seen=$(grep -c '"event":"autoplay_race"' "$trace" 2>/dev/null || true)
    ((${seen:-0} >= wantRaces)) && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  sleep "$((RANDOM % 2)).$(printf '%03d' $((RANDOM % 1000)))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true

  check=$(sqlite3 "$store" "PRAGMA integrity_check" 2>&1 || true)
  if [ "$check" != "ok" ]; then
    echo "kill: trial $trial: integrity_check says: $check"
    corrupt=$((corrupt + 1))
    cp "$store" "$dir/../kill-corrupt-$seed-$trial.sqlite" 2>/dev/null || true
    continue
  fi
  mapfile -t states < <(reported "$trace")
  n=${#states[@]}
  races=$((races + n))
  last=$before previous=$before
  ((n >= 1)) && last=${states[n - 1]}
  ((n >= 2)) && previous=${states[n - 2]}
  ((n == 1)) && previous=$before
  now=$(stored)
  if [ "$now" = "$last" ] || [ "$now" = "$previous" ]; then
    [ "$now" = "$previous" ] && [ "$now" != "$last" ] && lostAtMostOne=$((lostAtMostOne + 1))
  else
    echo "kill: trial $trial: the store holds \"$now\"; the last races reported \"$previous\" then \"$last\""
    mismatched=$((mismatched + 1))
  fi
done
echo "kill: $trials kills, $races races reported, $corrupt corrupt stores, $mismatched stores off the last two results," \
     "$lostAtMostOne kills lost the race in flight"
[ "$corrupt" -eq 0 ] && [ "$mismatched" -eq 0 ]
