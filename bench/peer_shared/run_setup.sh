# Sourced by the *_vs_love.sh scripts: the conditions both sides run under
# (the offscreen driver, llvmpipe with four threads, the same cores), the
# passes, a file for one pass's rows (removed on exit), and have_love, 1 when
# LOVE is installed.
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
