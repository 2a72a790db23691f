#!/usr/bin/env bash
# The instruction figures, counted by callgrind, of the built program on an 80x25 terminal (a
# tmux pane on a private server), with only TERM and LANG in its environment (the loader and
# the C library read every variable, so a larger environment costs more):
#   start      exec to the first frame written, and the allocations (malloc, calloc,
#              realloc) made before it
#   move       one Down inside the first pull-down (Begin -> Exit), for comparison
#   down       one Down inside the Echos pull-down (View -> Print)
#   letter     one letter typed in a form field (the second of the field)
# A key's figure is everything the program does from waking up for the key until it sleeps
# again: callgrind writes a part of the count after each frame, and the parts that appear
# after the key was sent are added up. Exact and the same on every run. Each figure is set
# against its budget; the exit status is 1 when one is over it.
#   bench/key_instructions.sh build-release/quorvale [KEEP_DIR]
# With KEEP_DIR, callgrind's parts (cg.out.N, one per frame) are kept there for
# callgrind_annotate.
set -euo pipefail
program=$(realpath "${1:?usage: key_instructions.sh PROGRAM [KEEP_DIR]}")
keep=${2:-}
command -v valgrind >/dev/null || { echo "valgrind not installed" >&2; exit 1; }
command -v tmux >/dev/null || { echo "tmux not installed" >&2; exit 1; }

declare -A budget=([start]=450000 [allocations]=20 [down]=15000 [letter]=5000)

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvale-instructions-XXXXXX")
socket="quorvale-instructions-$$"
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
  tmux_ kill-server 2>/dev/null || true
  if [ -n "$keep" ]; then mkdir -p "$keep" && cp "$work"/cg.out.* "$keep"/ 2>/dev/null || true; fi
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$socket"
  rm -rf "$work"
}
trap cleanup EXIT

# Instructions of one part (the summary line), and its calls to the allocator.
part_instructions() { awk '/^summary:/ { print $2 }' "$1"; }
part_allocations() {
  awk '
    function remember(text,   id, name) {
      id = text; sub(/ .*/, "", id); name = text; sub(/^\([0-9]+\) ?/, "", name)
      if (name != "") names[id] = name
      return names[id]
    }
    /^fn=/ { remember(substr($0, 4)); next }
    /^cfn=/ { callee = remember(substr($0, 5)); next }
    /^calls=/ { split(substr($0, 7), f, " "); if (callee ~ /^(malloc|calloc|realloc)$/) n += f[1] }
    END { print n + 0 }' "$1"
}
parts() { find "$work" -maxdepth 1 -name 'cg.out.*' | wc -l; }
# Waits until callgrind has written at least one part more than `seen` and then nothing new
# for a second: the program sleeps for the next key.
settle() {
  local seen=$1 now
  for _ in $(seq 600); do
    sleep 0.1
    now=$(parts)
    if [ "$now" -gt "$seen" ]; then
      sleep 1
      [ "$(parts)" -eq "$now" ] && return 0
    fi
  done
  echo "the program did not answer in time" >&2
  exit 1
}
# The sum of the parts from `from` + 1 to the last one written.
sum_parts() {
  local from=$1 total=0 n i
  n=$(parts)
  for ((i = from + 1; i <= n; i++)); do total=$((total + $(part_instructions "$work/cg.out.$i"))); done
  echo "$total"
}

tmux_ start-server \; set -g status off \; new-session -d -s run -x 80 -y 25 -c "$work" \
  "exec env -i TERM=screen LANG=C.UTF-8 valgrind --tool=callgrind --callgrind-out-file=$work/cg.out \
     --dump-after='quorvale::Renderer::Frame(quorvale::Screen const&)' $program 2>$work/log"
settle 0
[ -s "$work/cg.out.1" ] || { echo "no first frame counted (is quorvale::Renderer::Frame still the name?)" >&2; exit 1; }
declare -A figure
figure[start]=$(part_instructions "$work/cg.out.1")
figure[allocations]=$(part_allocations "$work/cg.out.1")

# Each key: send it, wait for the program to sleep again, add up the parts it wrote.
key() {
  local seen
  seen=$(parts)
  tmux_ send-keys -t run "$1"
  settle "$seen"
  sum_parts "$seen"
}
figure[move]=$(key Down)  # Begin -> Exit
key Up >/dev/null
key Right >/dev/null      # the Echos pull-down, on View Echo List
figure[down]=$(key Down)  # View -> Print
key Up >/dev/null
key Left >/dev/null       # the first pull-down again, on Begin
key Enter >/dev/null      # the form, its first field
first=$(key a)
figure[letter]=$(key b)

status=0
row() {
  local mark="ok"
  if [ -z "${budget[$1]:-}" ]; then
    printf '%-12s %10d  %-4s %-13s %s\n' "$1" "${figure[$1]}" "" "" "$2"
    return
  fi
  [ "${figure[$1]}" -le "${budget[$1]}" ] || mark="OVER" status=1
  printf '%-12s %10d  %-4s budget %-6d %s\n' "$1" "${figure[$1]}" "$mark" "${budget[$1]}" "$2"
}
row start "instructions, exec to the first frame written"
row allocations "malloc, calloc, realloc calls before the first frame"
row move "instructions, one Down in the first pull-down"
row down "instructions, one Down in the Echos pull-down"
row letter "instructions, one letter typed in a field (the first letter: $first)"
exit "$status"
