#!/usr/bin/env bash
# The cold-build budget (`make budget`): a fresh clone of a commit, built from
# nothing with ccache off on two cores, then its tests on those two cores.
# Prints the wall time of each phase, the CPU time of the build by kind of
# step, the ten slowest objects and the size of the build folder, and fails
# when a phase is over its budget or a test fails.
#
#   scripts/build-budget.sh [commit]        (default HEAD)
#
# CORES (default 0,1) and JOBS (default 2) set the cores and parallel jobs;
# BUDGET_BUILD_MINUTES (30) and BUDGET_TEST_MINUTES (8) the budgets;
# BUDGET_DIR the folder of the clone (default a new one under /tmp, removed
# at the end unless KEEP=1). Any extra cmake flags go in BUDGET_CMAKE_ARGS.
set -euo pipefail
root=$(git rev-parse --show-toplevel)
commit=$(git -C "$root" rev-parse "${1:-HEAD}")
cores=${CORES:-0,1}
jobs=${JOBS:-2}
build_budget=$(( ${BUDGET_BUILD_MINUTES:-30} * 60 ))
test_budget=$(( ${BUDGET_TEST_MINUTES:-8} * 60 ))

work=${BUDGET_DIR:-$(mktemp -d /tmp/tovix-budget.XXXXXX)}
mkdir -p "$work"
src="$work/src"
cleanup() { [ "${KEEP:-0}" = 1 ] || rm -rf "$src"; }
trap cleanup EXIT

rm -rf "$src"
git clone --quiet --no-checkout "$root" "$src"
git -C "$src" checkout --quiet --detach "$commit"
cd "$src"
scripts/install-deps.sh

export CCACHE_DISABLE=1
run() { taskset -c "$cores" "$@"; }
now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", b - a }'; }
clock() { awk -v s="$1" 'BEGIN { printf "%d:%02d", s / 60, s % 60 }'; }

echo "Budget run of $(git log -1 --format='%h %s' "$commit")"
echo "in $src, cores $cores, $jobs jobs, ccache off; load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"

t0=$(now)
run cmake -S . -B build -G Ninja -Wno-dev ${BUDGET_CMAKE_ARGS:-} >"$work/configure.log"
t1=$(now)
build_status=0
run /usr/bin/time -f '%U %S' -o "$work/build.cpu" cmake --build build -j "$jobs" >"$work/build.log" 2>&1 || build_status=$?
t2=$(now)
test_status=0
if [ "$build_status" -eq 0 ]; then
  run scripts/with-xvfb.sh ctest --test-dir build -j "$jobs" --timeout 600 >"$work/test.log" 2>&1 || test_status=$?
fi
t3=$(now)

configure_s=$(seconds "$t0" "$t1")
build_s=$(seconds "$t1" "$t2")
test_s=$(seconds "$t2" "$t3")
read -r user sys <"$work/build.cpu" || { user=0; sys=0; }

echo
echo "configure  $(clock "$configure_s")"
echo "build      $(clock "$build_s")   (budget $(clock "$build_budget")); CPU $(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.1f min (user %.1f, sys %.1f)", (u + s) / 60, u / 60, s / 60 }')"
echo "tests      $(clock "$test_s")   (budget $(clock "$test_budget"))"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

# The report reads only the first lines of some listings.
set +o pipefail

# The steps of the build by kind, from ninja's log: the time each step took,
# and its share of the build's CPU time (step times stretch when the machine
# is busy; the shares do not).
echo
awk -v cpu="$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')" 'NR > 1 {
  d = ($2 - $1) / 1000; out = $4
  if (out ~ /\.o$/) {
    if (out ~ /(^|\/)Tests\// || out ~ /\/test_[^\/]*\.dir\//) kind = "test objects"
    else if (out ~ /\/bench_[^\/]*\.dir\//) kind = "benchmark objects"
    else kind = "engine and tool objects"
  } else if (out ~ /\.gch$/) kind = "precompiled headers"
  else if (out ~ /\.a$/) kind = "archives"
  else if (out ~ /^(bin|tests)\// && out !~ /\./) kind = "links"
  else kind = "other steps"
  t[kind] += d; n[kind]++
  all += d
} END {
  for (k in t) printf "%-26s %5d steps %7.1f min of steps, %5.1f CPU-min\n", k, n[k], t[k] / 60, cpu * t[k] / all / 60
}' build/.ninja_log | sort
echo
echo "Ten slowest objects:"
awk 'NR > 1 && $4 ~ /\.o$/ { printf "%7.1f s  %s\n", ($2 - $1) / 1000, $4 }' build/.ninja_log | sort -rn | head -10
echo
echo "Build folder: $(du -sh build | cut -f1) (test executables $(du -sh build/tests | cut -f1), build/bin $(du -sh build/bin | cut -f1))"
echo "Slowest tests:"
grep -E '^ *[0-9]+/[0-9]+ Test' "$work/test.log" | sed -E 's/.* Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec$/\2 \1/' | sort -rn | head -20 | awk '{ printf "%7.1f s  %s\n", $1, $2 }' || true
grep -E 'tests passed|tests failed' "$work/test.log" || true

cp build/.ninja_log "$work/ninja_log" 2>/dev/null || true

failed=0
[ "$build_status" -eq 0 ] || { echo "The build failed (log: $work/build.log)"; failed=1; }
[ "$test_status" -eq 0 ] || { echo "Tests failed (log: $work/test.log)"; failed=1; }
[ "$build_s" -le "$build_budget" ] || { echo "The cold build is over its budget"; failed=1; }
[ "$test_s" -le "$test_budget" ] || { echo "The tests are over their budget"; failed=1; }
[ "$failed" -eq 0 ] && echo "Within budget."
echo "Logs: $work"
exit "$failed"
