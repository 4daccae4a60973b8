#!/bin/sh
# Counts the bugs fried in virtual-clock runs of the game: for each of the vga, ega and
# ega-200 modes, one headless run of FRAMES frames (20,000 unless told) with the default
# limit of 9 bugs for each seed 1 to SEEDS (20 unless told), and a summary per mode.
#
#     tools/measure_fried.sh [build folder]        (default: build)
#     FRAMES=5000 SEEDS=5 tools/measure_fried.sh build
set -eu

build=${1:-build}
game=$build/bin/zapnik
data=$build/data
frames=${FRAMES:-20000}
seeds=${SEEDS:-20}

for setting in "FRAMES=$frames" "SEEDS=$seeds"; do
  case ${setting#*=} in
    '' | *[!0-9]* | 0) echo "$setting: must be a whole number from 1 up" >&2; exit 2 ;;
  esac
done
if [ ! -x "$game" ]; then echo "no game at $game: build it first" >&2; exit 1; fi
for f in znk.001 znk.002 znk.003; do
  if [ ! -f "$data/$f" ]; then echo "no $data/$f: build the data files first" >&2; exit 1; fi
done
game=$(cd "$(dirname "$game")" && pwd)/$(basename "$game")

echo "bugs fried in $frames frames, 9 bugs, seeds 1 to $seeds"
for mode in vga ega ega-200; do
  counts=""
  seed=1
  while [ "$seed" -le "$seeds" ]; do
    line=$(cd "$data" && ZAPNIK_CLOCK=virtual ZAPNIK_DISPLAY=headless ZAPNIK_ADAPTER=$mode \
           ZAPNIK_TIME=$seed ZAPNIK_KEYS="0:32 $frames:113" "$game" --no-config </dev/null | tr -d '\r' |
           sed -n 's/.*You fried \([0-9-]*\) nasty little bugs!.*/\1/p')
    if [ -z "$line" ]; then echo "$mode seed $seed: no score line" >&2; exit 1; fi
    counts="$counts $line"
    seed=$((seed + 1))
  done
  echo "$counts" | tr ' ' '\n' | sed '/^$/d' | sort -n | awk -v mode="$mode" -v all="$counts" '
    { v[NR] = $1; sum += $1; if ($1 >= 20) enough++ }
    END {
      median = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%-8s min %d  median %s  max %d  mean %.1f  seeds with 20 or more: %d of %d\n",
             mode, v[1], median, v[NR], sum / NR, enough + 0, NR
      printf "         by seed:%s\n", all
    }'
done
