# The game's log lines of a replay (second file) against the recording's
# (first file): the same lines in the same order, "Positions frame" lines
# with each coordinate within 1 cm, every other line equal. Prints each
# difference; the exit status is 1 when there is one.

function same(a, b,    i, n, x, y) {
  if (a !~ /^Positions frame /) return a == b
  n = split(a, x, " ")
  if (split(b, y, " ") != n) return 0
  for (i = 1; i <= n; i++)
    if (x[i] != y[i] && !(x[i] ~ /^-?[0-9.]+$/ && y[i] ~ /^-?[0-9.]+$/ && (x[i] - y[i]) ^ 2 <= 0.01 ^ 2 + 1e-12))
      return 0
  return 1
}
FILENAME == ARGV[1] { expected[++e] = $0; next }
{ replayed[++r] = $0 }
END {
  bad = e != r
  for (i = 1; i <= (e > r ? e : r); i++)
    if (!same(expected[i], replayed[i])) {
      printf "line %d: recorded \"%s\", replayed \"%s\"\n", i, expected[i], replayed[i]
      bad = 1
    }
  if (e != r) printf "%d lines recorded, %d replayed\n", e, r
  exit bad
}
