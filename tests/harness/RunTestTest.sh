#!/usr/bin/env bash
# The wrapper every test program runs through (tests/support/run-test): its verdicts, and a
# process left behind that still holds the test's output, which must fail the test at once, be
# named and be gone, instead of keeping ctest waiting for the end of the output.
#
#   RunTestTest.sh <run-test>
set -uo pipefail
run_test=$1
work=$(mktemp -d -t quandrel-runtest.XXXXXX) || exit 1
leftover=""
cleanup() {
  # Only if the wrapper failed to: the process this test started itself.
  if [[ -n $leftover ]]; then kill -KILL "$leftover" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
scale=${QUANDREL_TEST_TIME_SCALE:-1}
limit=$(awk -v s="$scale" 'BEGIN { s += 0; print int(60 * (s > 0 ? s : 1) + 0.999) }')

# One run of the wrapper under a deadline, with a skip log of its own: sets status and out.
run() {
  : >"$work/skips"
  # Into a file, not a pipe: a wrapper killed at the deadline cannot keep this script waiting.
  QUANDREL_SKIP_LOG="$work/skips" timeout -s KILL "$limit" bash "$run_test" "$@" >"$work/out" 2>&1
  status=$?
  out=$(cat "$work/out")
}

# The ordinary verdicts: a pass, a failure's own status, a pass with skips shown as skipped.
run plain bash -c 'echo all good'
[[ $status == 0 && $out == *"all good"* ]] || fail "a passing program: status $status, output: $out"
run failing bash -c 'echo broken; exit 3'
[[ $status == 3 && $out == *broken* ]] || fail "a failing program: status $status, output: $out"
run skipping bash -c 'echo "SKIP   : Suite::row() no such thing"'
[[ $status == 77 ]] || fail "a passing program with a skip: status $status, output: $out"
[[ $(cat "$work/skips") == $'skipping\tSuite::row() no such thing' ]] ||
  fail "the skip log: $(cat "$work/skips")"
run reading bash -c 'read -r line; echo "read $line"' <<<"from ctest"
[[ $status == 0 && $out == *"read from ctest"* ]] || fail "standard input: status $status, output: $out"

# A child stopped just before the program ends may still hold the output for a moment.
run ending bash -c 'sleep 3600 & kill $!; echo done'
[[ $status == 0 && $out != *"left behind"* ]] ||
  fail "a child that ends with the program: status $status, output: $out"

# A child left running with the test's output: the program itself passes.
run leaving bash -c 'sleep 3600 & echo $! >"$1"; echo passed' _ "$work/pid"
leftover=$(cat "$work/pid" 2>/dev/null)
if ((status == 137)); then
  fail "the wrapper waited for the leftover until the deadline ($limit s)"
elif ((status == 0 || status == 77)); then
  fail "a leftover holding the output passed: status $status, output: $out"
fi
[[ -n $leftover && $out == *"left behind a process that holds its output"*"sleep (pid $leftover)"* ]] ||
  fail "the leftover is not named (pid ${leftover:-unknown}): $out"
# Killed, it is gone (or a zombie of its new parent) within a moment.
for ((tick = 0; tick < limit * 10; tick++)); do
  state=$(awk '{ print $3 }' "/proc/${leftover:-0}/stat" 2>/dev/null)
  [[ -z $state || $state == Z ]] && break
  sleep 0.1
done
[[ -z $state || $state == Z ]] || fail "the leftover still runs (state $state)"

if ((failures)); then
  echo "$failures checks failed"
  exit 1
fi
echo "run-test: every check passed"
