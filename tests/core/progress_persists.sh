#!/bin/sh
# Two headless runs on one store file: the second must read what the first wrote. The first run
# receives a remote AI start value and stores it as the AI power (once); the second, offered a new
# start value, must keep the stored one.
set -eu
race="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
prefs="$dir/prefs.sqlite"

first=$("$race" --headless --seconds 4 --seed 1 --prefs "$prefs" --trace --tune AiStartValue=42)
echo "$first" | grep '"event":"game_initialized"' | grep -q '"gold":50,"aiPower":42' || {
  echo "first run: $first"; exit 1; }

second=$("$race" --headless --seconds 4 --seed 1 --prefs "$prefs" --trace --tune AiStartValue=77)
echo "$second" | grep '"event":"game_initialized"' | grep -q '"gold":50,"aiPower":42' || {
  echo "second run: $second"; exit 1; }
echo "progress persisted across two runs"
