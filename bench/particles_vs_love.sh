#!/bin/sh
# bench/particles beside LOVE (Debian's love package, if installed) on the same
# scene, under the same conditions: the offscreen driver, llvmpipe with four
# threads, both pinned to the same four cores, the runs of one count taken in
# turn. The peer's side is bench/peer_particles, run with LOVE's own main loop
# and with a copy of it without its 1 ms sleep a frame, each with at most two
# frames in flight as our device has them (on this driver LOVE alone queues
# about 125 frames before it waits, and its measured frames would time the
# submission only; a third run, love-queued, is LOVE's own unbounded loop,
# left out with ZEROVA_PEER_QUEUED=0). Each pass prints the
# rows of every run, then for each count and player kind
#   particles N <kind> median ours / love[-nosleep] ... ratio R
# with R our median frame time divided by the peer's, and at the end of the
# pass, for each kind, the largest live count each side keeps within 16.7 ms
# at p99, with R the peer's count divided by ours (below 1: we keep more).
# Usage:
#   bench/particles_vs_love.sh BUILD_DIR [N ...]
# ZEROVA_BENCH_CORES (default 0-3) and ZEROVA_BENCH_PASSES (default 3) change
# the cores and the passes.
set -eu
build=${1:?usage: particles_vs_love.sh BUILD_DIR [N ...]}
shift
# Steps of 2,000 where the budget runs out: in steps of 5,000, one count more
# or less within it doubled or halved the largest count of a side.
[ $# -gt 0 ] || set -- 4000 6000 8000 10000 12000 14000 16000 20000 30000
here=$(cd "$(dirname "$0")" && pwd)
. "$here/peer_shared/run_setup.sh"
# bench_particles prints a section per kind: its name, a header, one row per count.
count() {
    taskset -c "$cores" "$build/bench/bench_particles" "$1" 2>/dev/null | awk -v n="$1" '
        /^curve-driven$/ { kind = "curve-driven" }
        /^attribute-driven$/ { kind = "attribute-driven" }
        $1 ~ /^[0-9]+$/ && NF >= 4 { print kind, n, $1, $3, $4 }' >>"$rows"
    love_rows peer_particles "$1" love love-nosleep
}
report() {
    printf '%-17s %8s %8s %9s %8s\n' who requested live "median ms" "p99 ms"
    awk '{ printf "%-17s %8s %8s %9s %8s\n", $1, $2, $3, $4, $5 }' "$rows"
    awk -v name=particles -v what="live count" -v budget=16.7 -f "$here/peer_shared/summary.awk" "$rows" | sort
}
run_passes "$@"
