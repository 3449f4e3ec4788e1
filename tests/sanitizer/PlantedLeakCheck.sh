#!/usr/bin/env bash
# Runs the planted-leak program with the suppressions every test runs with, and passes only when
# LeakSanitizer reports both of its leaks by the functions that made them.
#
#   PlantedLeakCheck.sh <program> <suppressions file>
set -uo pipefail
program=$1
suppressions=$2
options=${LSAN_OPTIONS:-}
if [[ $options != *suppressions=* ]]; then
  options="${options:+$options:}suppressions=$suppressions:fast_unwind_on_malloc=0"
fi
output=$(LSAN_OPTIONS=$options ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=1" "$program" 2>&1)
status=$?
echo "$output"
fail() {
  echo "FAIL: $*"
  exit 1
}
((status != 0)) || fail "the program leaked and still ended with status 0"
grep -q "ERROR: LeakSanitizer: detected memory leaks" <<<"$output" ||
  fail "LeakSanitizer reported no leak"
for function in leaksInATestBody leaksInAClickHandler; do
  grep -Eq "#[0-9]+ 0x[0-9a-f]+ in PlantedLeak::$function" <<<"$output" ||
    fail "the leak in $function was not reported"
done
echo "PASS: both planted leaks were reported"
