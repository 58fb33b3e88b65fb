#!/usr/bin/env bash
# Runs the test build and the tests, prints the CPU and wall time of each, and fails
# when their CPU time, shared by the 2 cores CI may have, exceeds 45 minutes: half of
# CI's 90, so CI fails the day the budget is crossed, not the day the 90 are.
#
#   tools/ci_budget.sh BUILD-COMMAND TEST-COMMAND   (make ci-budget passes its own)
#
# GLIMM_CI_BUDGET_SECONDS overrides the budget (2700 s).
set -euo pipefail

build_command=${1:?build command}
test_command=${2:?test command}
budget=${GLIMM_CI_BUDGET_SECONDS:-2700}
cores=2

summary=$(mktemp)
times=$(mktemp)
trap 'rm -f "$summary" "$times"' EXIT

# Runs a command (its output passes through) and records its wall time and the CPU
# time of everything it ran, in <name>_cpu and the summary.
run_measured() {
  local name=$1 command=$2 status=0 wall user system cpu
  local TIMEFORMAT='%R %U %S'
  { time bash -c "$command" 2>&3; } 3>&2 2>"$times" || status=$?
  read -r wall user system <"$times"
  cpu=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.1f", u + s }')
  printf '%-6s %8s CPU-s %8s s wall\n' "$name" "$cpu" "$wall" >>"$summary"
  printf -v "${name}_cpu" '%s' "$cpu"
  return $status
}

build_cpu=0
tests_cpu=0
status=0
run_measured build "$build_command" || status=$?
if [ "$status" -eq 0 ]; then
  run_measured tests "$test_command" || status=$?
fi

echo "--- CI budget ---"
cat "$summary"
estimate=$(awk -v b="$build_cpu" -v t="$tests_cpu" -v c="$cores" 'BEGIN { printf "%.0f", (b + t) / c }')
echo "(build + tests) / $cores cores: $estimate s of a $budget s budget"
if [ "$status" -ne 0 ]; then
  echo "the build or the tests failed" >&2
  exit "$status"
fi
if [ "$estimate" -gt "$budget" ]; then
  echo "over budget: make the build or the tests cheaper before CI's 90 minutes are reached" >&2
  exit 1
fi
