# The closing lines of a pass of bench/*_vs_love.sh, from its rows
#   who requested count median-ms p99-ms
# where a who starting with "love" is a peer's run and any other ours:
#   NAME N <ours> median M ms / <peer> M ms ratio R
# for each requested N, with R our median frame time divided by the peer's,
# then for each of our runs and each peer's run
#   largest WHAT within B ms at p99: <ours> C / <peer> C ratio R
# with R the peer's count divided by ours (below 1: we keep more). Its
# variables: name, what, budget. The lines come unsorted.
{ median[$1, $2] = $4; who[$1] = 1; counts[$2] = 1
  if (!($1 in largest)) largest[$1] = 0
  if ($5 <= budget && $3 > largest[$1]) largest[$1] = $3 }
END {
    for (n in counts) for (k in who) {
        if (k ~ /^love/) continue
        for (p in who) if (p ~ /^love/ && median[p, n] > 0 && median[k, n] > 0)
            printf "%s %d %s median %.2f ms / %s %.2f ms ratio %.2f\n", name, n, k, median[k, n], p,
                median[p, n], median[k, n] / median[p, n]
    }
    # A side that kept none of the counts within the budget shows 0
    # (and our 0 a ratio of inf).
    for (k in who) {
        if (k ~ /^love/) continue
        for (p in who) if (p ~ /^love/) {
            if (largest[k] > 0)
                ratio = sprintf("%.2f", largest[p] / largest[k])
            else
                ratio = largest[p] > 0 ? "inf" : "1.00"
            printf "largest %s within %.1f ms at p99: %s %d / %s %d ratio %s\n", what, budget, k,
                largest[k], p, largest[p], ratio
        }
    }
}
