#!/bin/sh
# bench/sprites beside LOVE (Debian's love package, if installed) on the same
# scene, under the same conditions: the offscreen driver, llvmpipe with four
# threads, both pinned to the same four cores. The peer's side is the small
# bunnymark-style program in bench/peer. Usage:
#   bench/sprites_vs_love.sh BUILD_DIR [N ...]
set -eu
build=${1:?usage: sprites_vs_love.sh BUILD_DIR [N ...]}
shift
[ $# -gt 0 ] || set -- 2000 5000 10000 15000 20000
here=$(cd "$(dirname "$0")" && pwd)
export SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=4
cores=${ZEROVA_BENCH_CORES:-0-3}
printf '%-8s %8s %6s %9s %8s\n' who sprites frames "median ms" "p99 ms"
for n in "$@"; do
    taskset -c "$cores" "$build/bench/bench_sprites" "$n" 2>/dev/null |
        awk -v n="$n" '$1 == n { printf "%-8s %8s %6s %9s %8s\n", "zerova", $1, $2, $3, $4 }'
    if command -v love >/dev/null 2>&1; then
        taskset -c "$cores" love "$here/peer" "$n" 2>/dev/null |
            awk '{ printf "%-8s %8s %6s %9s %8s\n", "love", $1, $2, $3, $4 }'
    fi
done
