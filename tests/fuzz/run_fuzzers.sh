#!/usr/bin/env bash
# Runs every fuzz target of the `fuzz` preset for SECONDS each, PARALLEL at a time, on seed
# corpora built from content/, and prints one line per target with its executions. Exits non-zero
# when any target found a crash, a hang (an input running over 10 s), a leak or an error.
#   tests/fuzz/run_fuzzers.sh 5           the short run of ./check
#   tests/fuzz/run_fuzzers.sh 600 4       the long run: ten minutes per target, four at a time
# The targets come from RACE_FUZZ_BUILD (default build/fuzz, the `fuzz` preset; ./check uses
# build/check); new inputs collect in its corpus/<target>, findings in its findings/.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:?usage: run_fuzzers.sh SECONDS [PARALLEL]}
parallel=${2:-$(nproc)}
out=${RACE_FUZZ_BUILD:-build/fuzz}
bin=$out/tests/fuzz
mkdir -p "$out/corpus" "$out/findings" "$out/logs" "$out/seeds"

# Seeds that are not files of content/.
seed() { mkdir -p "$out/seeds/$1"; printf '%s' "$3" > "$out/seeds/$1/$2"; }
seed fuzz_tuning_text win-points '3, 10000'
seed fuzz_tuning_text level-info '0.2.5,1.6.9,2.10.11.13'
seed fuzz_tuning_text tunes $'BonusLevelOn=0\nLevelWinPoints=3,10000\nGlobalSpeedMultiplier=1.5\nMaxAiPower=90'
seed fuzz_remote_config config '{"BonusLevelOn": 0, "LevelWinPoints": "3, 10000", "DefaultAiMistakeRate": 0.1, "LevelInfoNew": "0.2.5"}'
seed fuzz_command_line headless $'--headless\n--frames\n600\n--seed\n7\n--prefs\n:memory:\n--trace'
seed fuzz_command_line autoplay $'--headless\n--autoplay\n--seasons\n8\n--max-races\n90\n--tune\nBonusLevelOn=0\n--seconds\n2.5'
if command -v sqlite3 >/dev/null; then
  mkdir -p "$out/seeds/fuzz_store_open"
  rm -f "$out/seeds/fuzz_store_open/store"
  sqlite3 "$out/seeds/fuzz_store_open/store" \
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL) WITHOUT ROWID;
     INSERT INTO prefs VALUES ('CurrentSeason', 3), ('GoldCount', 110), ('CompletedLevels', '-1,0,1');"
fi

content_of() {
  case $1 in
    fuzz_record_reader) echo content/stages content/characters content/animators content/racers content/levels content/ramps ;;
    fuzz_stage_template) echo content/stages ;;
    fuzz_level_data) echo content/levels ;;
    fuzz_ramp_data) echo content/ramps ;;
    fuzz_character) echo content/characters ;;
    fuzz_animator) echo content/animators ;;
    fuzz_racers) echo content/racers ;;
    fuzz_publisher_settings) echo content/ads ;;
    fuzz_picture) echo docs/images ;;
  esac
}

run_one() {
  local target=$1 log="$out/logs/$1.log"
  mkdir -p "$out/corpus/$target"
  local dirs=("$out/corpus/$target")
  [ -d "$out/seeds/$target" ] && dirs+=("$out/seeds/$target")
  for d in $(content_of "$target"); do dirs+=("$d"); done
  local status=0
  # The store target writes a file per input: memory-backed files keep fsync from setting its pace.
  [ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
  "$bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$out/findings/$target-" "${dirs[@]}" >"$log" 2>&1 || status=$?
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ "$status" -eq 0 ]; then
    printf 'fuzz: %-22s %12s runs in %ss: ok\n' "$target" "${runs:-?}" "$seconds"
  else
    printf 'fuzz: %-22s %12s runs: FAILED (exit %s), see %s\n' "$target" "${runs:-?}" "$status" "$log"
    grep -m3 -E 'ERROR|SUMMARY|Test unit written' "$log" | sed 's/^/fuzz:   /' || true
    return 1
  fi
}
export -f run_one content_of
export seconds bin out

targets=$(cd "$bin" && ls fuzz_* | grep -v '\.' || true)
[ -n "$targets" ] || { echo "fuzz: no fuzz targets in $bin; build the fuzz preset first" >&2; exit 1; }
printf '%s\n' $targets | xargs -P "$parallel" -I{} bash -c 'run_one {}'
