#!/usr/bin/env bash
# The README's pictures of the looks are what scripts/docs-screenshots makes now, pixel for
# pixel, and the README shows each one. usage: docs_pictures_test.sh BUILD SOURCE
set -euo pipefail
build="$1" source="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$source/scripts/docs-screenshots" "$build" "$work"
count=0
for made in "$work"/look-*.png; do
  name="$(basename "$made")"
  kept="$source/docs/$name"
  [ -f "$kept" ] || { echo "FAIL: docs/$name is missing: run scripts/docs-screenshots" >&2; exit 1; }
  differ="$(compare -metric AE "$made" "$kept" null: 2>&1 || true)"
  differ="${differ%% *}"  # some versions add the count normalised in brackets
  [ "$differ" = "0" ] || { echo "FAIL: docs/$name differs from a fresh one in $differ pixels: run scripts/docs-screenshots" >&2; exit 1; }
  grep -q "(docs/$name)" "$source/README.md" || { echo "FAIL: the README does not show docs/$name" >&2; exit 1; }
  count=$((count + 1))
done
[ "$count" -eq 4 ] || { echo "FAIL: $count pictures made, not one for each of the 4 looks" >&2; exit 1; }
echo "docs: $count pictures of the looks as made"
