#!/usr/bin/env bash
# What a real terminal receives from the built program for each key: the program runs in an
# 80x25 tmux pane on a private server; for each key the pane's output is piped to a file
# (pipe-pane -o) while the key is sent, and the bytes are counted. The cells the key changed
# are counted from the pane's screen before and after (capture-pane -e, colours included).
# With strace installed the program runs under it too, and the write() calls of each reply are
# counted from its trace. Where quorvale_frame_floor is built (bench/ beside BINARY, or named by
# FLOOR_TOOL) each frame's floor is worked out from its bytes and the screens before and after.
#
#   bench/terminal_frame_bytes.sh BINARY [LABEL=KEY ...]
#
# KEY is a tmux key name (Down, Right, Enter, a), or text:TEXT for TEXT typed at once (a paste).
# Without keys it walks the menus: A B C F F F D Redraw E C E B. Prints a line for the start
# and one per key: label, key, bytes, cells changed, bytes per cell, floor, bytes over the
# floor, the floor where blanks may be erased and bytes over it, write() calls.
set -euo pipefail

binary=$(realpath "${1:?usage: $0 BINARY [LABEL=KEY ...]}")
shift
floor_tool=${FLOOR_TOOL:-$(dirname "$binary")/bench/quorvale_frame_floor}
[ -x "$floor_tool" ] || floor_tool=""
if [ $# -eq 0 ]; then
  set -- A=Down B=Up C=Right F=Down F=Down F=Up D=Up Redraw=Left E=Left C=Left E=Right B=Right
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvale-frames-XXXXXX")
socket="quorvale-frames-$$"
tmux_() { LC_ALL=C.UTF-8 tmux -L "$socket" -f /dev/null "$@"; }  # the program draws in UTF-8
cleanup() {
  tmux_ kill-server 2>/dev/null || true
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$socket"
  rm -rf "$work"
}
trap cleanup EXIT

tracer=""
if command -v strace >/dev/null 2>&1; then
  tracer="strace -o $work/trace -e trace=read,write -s 0"
fi

# One line per cell: row, column, foreground, background, attributes, glyph. tmux writes the
# SGR sequences of capture-pane -e as differences from the cell before, so they are replayed.
cells() {
  tmux_ capture-pane -p -e -N -t frames | LC_ALL=C awk '
    function reset() { fg = "d"; bg = "d"; for (k = 1; k <= 9; k++) at[k] = 0 }
    function attrs(   s, k) { s = ""; for (k = 1; k <= 9; k++) if (at[k]) s = s k; return s }
    function sgr(list,   n, p, i, v) {
      n = split(list, p, ";"); if (n == 0) { reset(); return }
      for (i = 1; i <= n; i++) {
        v = p[i] + 0
        if (v == 0) reset()
        else if (v == 38 || v == 48) {
          if (p[i + 1] == 5) { c = "p" p[i + 2]; i += 2 } else { c = "r" p[i + 2] "," p[i + 3] "," p[i + 4]; i += 4 }
          if (v == 38) fg = c; else bg = c
        }
        else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) fg = v
        else if (v == 39) fg = "d"
        else if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107)) bg = v
        else if (v == 49) bg = "d"
        else if (v == 22) at[1] = at[2] = 0
        else if (v > 20 && v < 30) at[v - 20] = 0
        else if (v >= 1 && v <= 9) at[v] = 1
      }
    }
    function flush() { if (glyph != "") print NR, column, fg, bg, attrs(), glyph; glyph = "" }
    BEGIN { reset() }
    {
      column = 0; glyph = ""; line = $0
      for (i = 1; i <= length(line); i++) {
        ch = substr(line, i, 1)
        if (ch == "\033" && substr(line, i + 1, 1) == "[") {
          j = i + 2; while (j <= length(line) && substr(line, j, 1) !~ /[@-~]/) j++
          if (substr(line, j, 1) == "m") { flush(); sgr(substr(line, i + 2, j - i - 2)) }
          i = j; continue
        }
        if (ch >= "\200" && ch < "\300") { glyph = glyph ch; continue }  # UTF-8 continuation
        flush(); column++; glyph = ch
      }
      flush()
    }'
}

bytes_so_far() { wc -c <"$work/out"; }

# Waits until the pane's output has been quiet for a quarter of a second.
settle() {
  local before after
  before=$(bytes_so_far)
  for _ in $(seq 40); do
    sleep 0.25
    after=$(bytes_so_far)
    [ "$after" = "$before" ] && return
    before=$after
  done
}

blank_cells() {
  awk 'BEGIN { for (r = 1; r <= 25; r++) for (c = 1; c <= 80; c++) print r, c, "d", "d", "", " " }'
}

changed_cells() { diff "$1" "$2" | grep -c '^>' || true; }

cursor() { tmux_ display -p -t frames '#{cursor_x},#{cursor_y},#{cursor_flag}'; }

# The floor of the frame from byte $1 to byte $2 of the output, from the screens in before and
# after: "floor ratio erase-floor erase-ratio", or "- - - -" without the tool.
floor() {
  if [ -z "$floor_tool" ]; then echo "- - - -"; return; fi
  head -c "$1" "$work/out" >"$work/prior"
  tail -c +"$(($1 + 1))" "$work/out" | head -c "$(($2 - $1))" >"$work/frame"
  "$floor_tool" "$work/prior" "$work/frame" "$work/before" "$work/after" "$(cursor)" | awk '{ print $2, $3, $4, $5 }'
}

line() {  # label key bytes cells floor ratio erase-floor erase-ratio
  local ratio="-"
  [ "$4" -gt 0 ] && ratio=$(awk -v b="$3" -v c="$4" 'BEGIN { printf "%.2f", b / c }')
  printf '%-8s %-6s %6d %6d %10s %6s %6s %7s %7s' "$1" "$2" "$3" "$4" "$ratio" "$5" "$6" "$7" "$8"
}

# The pipe is opened in the same command as the pane, before the program can write anything.
: >"$work/out"
tmux_ start-server \; set -g status off \; set -g remain-on-exit on \; set -g remain-on-exit-format "" \; \
  new-session -d -s frames -x 80 -y 25 -c "$work" "cd '$work' && exec $tracer '$binary'" \; \
  pipe-pane -o -t frames "cat >>'$work/out'"
for _ in $(seq 100); do
  tmux_ capture-pane -p -t frames | grep -q "Corin Vastelle" && break
  sleep 0.05
done
settle

lines=()
blank_cells >"$work/before"
cells >"$work/after"
end=$(bytes_so_far)
lines+=("$(line start - "$end" "$(changed_cells "$work/before" "$work/after")" $(floor 0 "$end"))")
for pair in "$@"; do
  label=${pair%%=*}
  key=${pair#*=}
  cp "$work/after" "$work/before"
  start=$(bytes_so_far)
  if [[ $key == text:* ]]; then
    text=${key#text:}
    tmux_ send-keys -t frames -l "$text"
    key="text${#text}"
  else
    tmux_ send-keys -t frames "$key"
  fi
  settle
  cells >"$work/after"
  end=$(bytes_so_far)
  lines+=("$(line "$label" "$key" $((end - start)) "$(changed_cells "$work/before" "$work/after")" \
    $(floor "$start" "$end"))")
done
tmux_ pipe-pane -t frames 2>/dev/null || true
tmux_ kill-server 2>/dev/null || true
sleep 0.2

# The write() calls to the terminal before the first key (the start modes and the first frame)
# and after each key's read; counting stops where the program is told to end.
writes=()
if [ -n "$tracer" ] && [ -f "$work/trace" ]; then
  mapfile -t writes < <(awk '
    /^---/ || (/^read\(0,/ && $NF + 0 <= 0) { exit }
    /^read\(0,/ { print w; w = 0; next }
    /^write\(1,/ { w++ }
    END { print w }' "$work/trace")
fi

printf '%-8s %-6s %6s %6s %10s %6s %6s %7s %7s %7s\n' label key bytes cells bytes/cell floor ratio erase erase/r writes
for i in "${!lines[@]}"; do
  printf '%s %7s\n' "${lines[$i]}" "${writes[$i]:--}"
done
