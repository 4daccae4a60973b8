#!/usr/bin/env bash
# scripts/check-format and scripts/check-layers, copied into a small git tree of their own:
# they pass on a tree that keeps the rule, and fail, naming the place, on each planted fault.
# usage: checks_test.sh format|layers SOURCE
set -euo pipefail
check="$1" source="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# A tree with the project's scripts and format, and one file per layer that it names.
new_tree() {
  local tree="$scratch/$1"
  rm -rf "$tree"
  mkdir -p "$tree/scripts"
  cp "$source/scripts/check-format" "$source/scripts/check-layers" "$source/scripts/install-deps" "$tree/scripts/"
  cp "$source/.clang-format" "$tree/"
  git -C "$tree" init -q
  echo "$tree"
}

add() {  # add TREE PATH TEXT
  mkdir -p "$(dirname "$1/$2")"
  printf '%s\n' "$3" >"$1/$2"
  git -C "$1" add "$2"
}

# expect STATUS TREE PATTERN: the check exits with STATUS and, when failing, names PATTERN.
expect() {
  local want="$1" tree="$2" pattern="$3" got=0
  "$tree/scripts/check-$check" >"$scratch/out" 2>&1 || got=$?
  [ "$got" = "$want" ] || fail "check-$check on $(basename "$tree"): status $got, not $want: $(cat "$scratch/out")"
  [ -z "$pattern" ] || grep -qE "$pattern" "$scratch/out" || fail "check-$check does not name $pattern: $(cat "$scratch/out")"
}

case "$check" in
  format)
    good="$(new_tree good)"
    add "$good" util/sum.h '// Adds.
#pragma once

inline int sum(int a, int b) { return a + b; }'
    expect 0 "$good" ""
    bad="$(new_tree bad)"
    add "$bad" util/sum.h '// Adds.
#pragma once

inline int sum(int a,int b) { return a+b; }'
    expect 1 "$bad" 'util/sum.h:4'
    ;;
  layers)
    good="$(new_tree good)"
    add "$good" util/sum.h '#pragma once'
    add "$good" pc/machine/machine.h '#include "util/sum.h"'
    add "$good" pc/backends/sdl/window.cpp '#include "pc/machine/machine.h"
#include "pc/backends/sdl/window.h"
#include <SDL.h>'
    add "$good" tests/unit/util/sum_test.cpp '#include "pc/backends/sdl/window.h"'
    expect 0 "$good" ""
    # An include from util/ into a back end: a layer above.
    up="$(new_tree up)"
    add "$up" util/sum.h '#pragma once'
    add "$up" util/sum.cpp '#include "util/sum.h"

#include "pc/backends/sdl/window.h"'
    expect 1 "$up" 'util/sum.cpp:3: .*a layer above'
    # A back end reaching another back end: a peer.
    peer="$(new_tree peer)"
    add "$peer" pc/backends/win32/window.cpp '#include "pc/backends/sdl/key_map.h"'
    expect 1 "$peer" 'pc/backends/win32/window.cpp:1: .*a peer'
    # The game knows no back end.
    game="$(new_tree game)"
    add "$game" game/driver.cpp '#include "pc/dos/calls.h"
#include "pc/backends/sdl/window.h"'
    expect 1 "$game" 'game/driver.cpp:2: '
    ;;
  *) echo "usage: checks_test.sh format|layers SOURCE" >&2; exit 2 ;;
esac
echo "check-$check: passes a tree that keeps the rule and names each planted fault"
