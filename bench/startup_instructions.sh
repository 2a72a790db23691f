#!/usr/bin/env bash
# Instructions from exec to the first frame written, counted by callgrind: the total and the
# share of each object (the program, the dynamic loader, each shared library). Exact and the
# same on every run, unlike a time on a shared machine. The program runs with its standard
# input empty; callgrind writes a part of the count after each screen shown, and the first
# part is the start.
#   bench/startup_instructions.sh build-release/quorvale
set -euo pipefail
program=$(realpath "${1:?usage: startup_instructions.sh PROGRAM}")
command -v valgrind >/dev/null || { echo "valgrind not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" --dump-after='quorvale::Renderer::Frame(quorvale::Screen const&)' \
  "$program" </dev/null >/dev/null 2>"$work/log")
[ -s "$work/cg.out.1" ] || { echo "no first frame counted (is quorvale::Renderer::Frame still the name?)" >&2; exit 1; }
# Self cost per object: the line after "calls=" is a callee's inclusive cost and is skipped.
awk '
  function remember(text,   id, name) {
    id = text; sub(/ .*/, "", id); name = text; sub(/^\([0-9]+\) ?/, "", name)
    if (name != "") names[id] = name
    return id
  }
  /^ob=/ { ob = remember(substr($0, 4)); next }
  /^cob=/ { remember(substr($0, 5)); next }
  /^calls=/ { skip = 1; next }
  /^[0-9+*-]/ { if (skip) { skip = 0; next } cost[ob] += $2; total += $2; next }
  END {
    printf "%12d  total\n", total
    for (o in cost) { n = names[o]; sub(/.*\//, "", n); printf "%12d  %s\n", cost[o], n }
  }' "$work/cg.out.1" | sort -k1,1nr
