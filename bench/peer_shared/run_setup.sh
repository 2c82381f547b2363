# Sourced by the *_vs_love.sh scripts (which set here, their folder): the
# conditions both sides run under (the offscreen driver, llvmpipe with four
# threads, the same cores), the passes, a file for one pass's rows (removed
# on exit) and have_love, 1 when LOVE is installed; then love_rows and the
# pass loop, run_passes.
export SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=4
cores=${ZEROVA_BENCH_CORES:-0-3}
passes=${ZEROVA_BENCH_PASSES:-3}
rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
have_love=0
if command -v love >/dev/null 2>&1; then
    have_love=1
else
    echo "love is not installed: only our side runs"
fi

# love_rows PEER N LOOP...: for each LOOP, a run of the peer in bench/PEER at
# N, appended to $rows as
#   LOOP N count median-ms p99-ms frames
# "love" runs it as it is, love-X with the argument X; love-queued (LOVE's
# own unbounded loop) joins the loops unless ZEROVA_PEER_QUEUED=0. Nothing
# without LOVE.
love_rows() {
    peer=$1
    n=$2
    shift 2
    [ "$have_love" -eq 1 ] || return 0
    [ "${ZEROVA_PEER_QUEUED:-1}" = 1 ] && set -- "$@" love-queued
    for loop in "$@"; do
        arg=${loop#love}
        arg=${arg#-}
        taskset -c "$cores" love "$here/$peer" "$n" $arg 2>/dev/null |
            awk -v who="$loop" -v n="$n" 'NF == 4 { print who, n, $1, $3, $4, $2 }' >>"$rows"
    done
}

# run_passes N...: $passes passes, each from an empty $rows: the caller's
# count N for each N, then the caller's report.
run_passes() {
    pass=1
    while [ "$pass" -le "$passes" ]; do
        echo "pass $pass (load $(cut -d' ' -f1-3 /proc/loadavg))"
        : >"$rows"
        for n in "$@"; do
            count "$n"
        done
        report
        pass=$((pass + 1))
    done
}
