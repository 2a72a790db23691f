#!/usr/bin/env bash
# Builds the program linked in each of several ways and sets them side by side: the stripped
# size, the shared libraries it needs, its relocations, the instructions from exec to the
# first frame (callgrind: the total and the dynamic loader's part), and fork to the whole
# start screen on a pseudo-terminal beside `/usr/bin/printf x` (quorvale_bench; median of 200).
#   bench/startup_link_choices.sh BENCH_BINARY [WORK_DIR] [CHOICE...]
# BENCH_BINARY is a built quorvale_bench; each choice is built in WORK_DIR/<choice>
# (build-link-choices by default), with the project's own link choice turned off.
set -euo pipefail
cd "$(dirname "$0")/.."
bench=$(realpath "${1:?usage: startup_link_choices.sh BENCH_BINARY [WORK_DIR] [CHOICE...]}")
work=${2:-build-link-choices}
shift $(($# >= 2 ? 2 : 1))

runtime="-static-libstdc++ -static-libgcc"
declare -A compile link
compile[shared]=""; link[shared]=""
compile[shared-now]=""; link[shared-now]="-Wl,-z,now"
compile[static-runtime]=""; link[static-runtime]="$runtime"
compile[static-runtime-now]=""; link[static-runtime-now]="$runtime -Wl,-z,now"
compile[static-runtime-noplt-now]="-fno-plt"; link[static-runtime-noplt-now]="$runtime -Wl,-z,now"
compile[static-runtime-nopie]="-fno-pie"; link[static-runtime-nopie]="$runtime -no-pie"
compile[static-runtime-gc]=""; link[static-runtime-gc]="$runtime -Wl,--gc-sections -Wl,--as-needed"
compile[static-runtime-gc-relr]=""; link[static-runtime-gc-relr]="$runtime -Wl,--gc-sections -Wl,--as-needed -Wl,-z,pack-relative-relocs"
compile[static-pie]=""; link[static-pie]="-static-pie"
compile[static]="-fno-pie"; link[static]="-static -no-pie"
# What a shared printing library costs when it is linked in rather than opened when used.
compile[shared-cups]=""; link[shared-cups]="-Wl,--no-as-needed -lcups"
compile[static-runtime-cups]=""; link[static-runtime-cups]="$runtime -Wl,--no-as-needed -lcups"
order=(shared shared-now static-runtime static-runtime-now static-runtime-noplt-now static-runtime-nopie
       static-runtime-gc static-runtime-gc-relr static-pie static shared-cups static-runtime-cups)
[ $# -gt 0 ] && order=("$@")

printf '%-26s %9s %5s %-44s %10s %10s %9s %9s %9s\n' choice stripped relocs needed instr ld.so \
  median_ms floor_ms over_ms
for choice in "${order[@]}"; do
  [ -v "link[$choice]" ] || { echo "no such choice: $choice" >&2; exit 1; }
  dir=$work/$choice
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DQUORVALE_TESTS=OFF -DQUORVALE_FAST_START_LINK=OFF \
    "-DCMAKE_CXX_FLAGS=${compile[$choice]}" "-DCMAKE_EXE_LINKER_FLAGS=${link[$choice]}" >/dev/null
  if ! cmake --build "$dir" -j "${JOBS:-4}" --target quorvale >"$dir.log" 2>&1; then
    printf '%-26s does not link here (%s)\n' "$choice" "$dir.log"
    continue
  fi
  program=$(realpath "$dir/quorvale")
  stripped=$(strip -o "$dir/quorvale.stripped" "$program" && stat -c %s "$dir/quorvale.stripped")
  relocs=$(readelf -r "$program" | grep -c ' R_' || true)
  needed=$(readelf -d "$program" | sed -n 's/.*NEEDED.*\[\(.*\)\]/\1/p' | tr '\n' ' ')
  read -r instr loader < <(bench/startup_instructions.sh "$program" |
    awk '$2 == "total" { t = $1 } $2 ~ /^ld-linux/ { l = $1 } END { print t, l + 0 }')
  read -r median floor over < <(QUORVALE_STARTUP_PROGRAM=$program "$bench" \
    --benchmark_filter='^StartToFirstFrameProcess' --benchmark_format=json 2>/dev/null |
    awk -F'[:,]' '/"median_ms"/ { m = $2 } /"floor_median_ms"/ { f = $2 } /"over_floor_median_ms"/ { o = $2 }
      END { printf "%.2f %.2f %.2f\n", m, f, o }')
  printf '%-26s %9s %5s %-44s %10s %10s %9s %9s %9s\n' "$choice" "$stripped" "$relocs" "${needed:--}" \
    "$instr" "$loader" "$median" "$floor" "$over"
done
