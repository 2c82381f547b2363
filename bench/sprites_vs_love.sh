#!/bin/sh
# bench/sprites beside LOVE (Debian's love package, if installed) on the same
# scene, under the same conditions: the offscreen driver, llvmpipe with four
# threads, both pinned to the same four cores, the runs of one count taken in
# turn. The peer's side is the small bunnymark-style program in bench/peer,
# run with LOVE's own main loop and at most two frames in flight as our
# device has them (on this driver LOVE alone has no bound, and where its
# drawing is the slower side it queues up to about 125 frames, whose measured
# times are the submission only; a second run, love-queued, is LOVE's own
# unbounded loop, left out with ZEROVA_PEER_QUEUED=0). Each pass prints the
# rows of every run, then for each count
#   sprites N zerova median ours / love[-queued] ... ratio R
# with R our median frame time divided by the peer's, and at the end of the
# pass the largest sprite count each side keeps within 16.7 ms at p99, with
# R the peer's count divided by ours (below 1: we keep more).
# Usage:
#   bench/sprites_vs_love.sh BUILD_DIR [N ...]
# ZEROVA_BENCH_CORES (default 0-3) and ZEROVA_BENCH_PASSES (default 3) change
# the cores and the passes.
set -eu
build=${1:?usage: sprites_vs_love.sh BUILD_DIR [N ...]}
shift
[ $# -gt 0 ] || set -- 2000 5000 10000 15000 20000
here=$(cd "$(dirname "$0")" && pwd)
. "$here/peer_shared/run_setup.sh"
# Rows: who, requested, sprites, median, p99, frames measured.
count() {
    taskset -c "$cores" "$build/bench/bench_sprites" "$1" 2>/dev/null |
        awk -v n="$1" '$1 == n { print "zerova", n, $1, $3, $4, $2 }' >>"$rows"
    love_rows peer "$1" love
}
report() {
    printf '%-12s %8s %6s %9s %8s\n' who sprites frames "median ms" "p99 ms"
    awk '{ printf "%-12s %8s %6s %9s %8s\n", $1, $3, $6, $4, $5 }' "$rows"
    awk -v name=sprites -v what="sprite count" -v budget=16.7 -f "$here/peer_shared/summary.awk" "$rows" | sort
}
run_passes "$@"
