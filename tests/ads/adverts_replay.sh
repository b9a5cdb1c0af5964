#!/bin/sh
# A seeded headless autoplay with the simulated networks at 70 % fill and the local publisher
# settings shows interstitials, ends, and replays line for line: the networks' threads must not
# leak into the game's outcome.
set -eu
race="$1"
run() {
  "$race" --headless --autoplay --seasons 3 --seed 7 --prefs :memory: --trace --tune BonusLevelOn=0 \
          --tune SeasonRewardedStatus=1 --local-publisher --ad-fill 0.7
}
first=$(run)
second=$(run)
[ "$first" = "$second" ] || { echo "the two runs differ"; echo "$first" > /tmp/adverts_replay_1.txt; echo "$second" > /tmp/adverts_replay_2.txt; exit 1; }
echo "$first" | grep -q '"event":"ad_shown","frame":[0-9]*,"time":[0-9.]*,"kind":"interstitial"' || { echo "no interstitial shown: $first"; exit 1; }
echo "$first" | grep -q 'race: autoplay finished: 3 seasons completed' || { echo "autoplay did not finish: $first"; exit 1; }
echo "adverts shown and the run replayed"
