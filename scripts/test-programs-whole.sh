#!/usr/bin/env bash
# Runs every unit test program of a build whole: all its tests in one process, in an order
# shuffled by a seed, with only standard input, output and error open. CTest starts each
# test in a process of its own and hands it whatever descriptors it holds itself, so a
# test that leans on another's leftovers, on its place in the order or on a descriptor
# it did not open passes there and fails here.
#
#   scripts/test-programs-whole.sh BUILD_DIR [SEED]
#
# The seed is printed; give it again (or set BILDSEITE_TEST_SEED) to repeat an order. The
# desktop tests are left out: they start real programs under a window manager of their own.
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR [SEED]}
# gtest takes seeds from 1 to 99999 (0 would pick one from the clock, unprinted).
seed=${2:-${BILDSEITE_TEST_SEED:-$(( (RANDOM * 32768 + RANDOM) % 99999 + 1 ))}}
jobs=${BILDSEITE_TEST_JOBS:-$(nproc)}

# The programs and the folders CTest runs them in, from CTest's own list: a program that
# CTest hands a gtest filter itself is a unit test program (a desktop test is handed its
# filter through the script that starts its display).
programs=$(ctest --test-dir "$build" --show-only=json-v1 | python3 -c '
import json, sys
seen = {}
for test in json.load(sys.stdin)["tests"]:
    command = test.get("command") or []
    if len(command) < 2 or not command[1].startswith("--gtest_filter="):
        continue
    folder = next((p["value"] for p in test.get("properties", []) if p["name"] == "WORKING_DIRECTORY"), "")
    seen.setdefault(command[0], folder)
for program, folder in sorted(seen.items()):
    print(program + "\t" + folder)
')
if [[ -z $programs ]]; then
  echo "no unit test programs in $build" >&2
  exit 1
fi

# Kept after the run, for the whole output of a program that failed.
logs=$(cd "$build" && pwd)/whole-shuffled
rm -rf "$logs"
mkdir -p "$logs"

# Closes every descriptor above 2 that this shell holds, then runs the command in its place.
run_with_standard_descriptors() {
  local entry
  for entry in /proc/$BASHPID/fd/*; do
    local descriptor=${entry##*/}
    if (( descriptor > 2 )); then eval "exec ${descriptor}>&-"; fi
  done
  exec "$@"
}

run_whole() {
  local program=$1 folder=$2 log=$3
  (
    cd "${folder:-$(dirname "$program")}"
    export QT_QPA_PLATFORM=offscreen
    # As long as CTest gives a single test before it ends it.
    run_with_standard_descriptors timeout 1500 "$program" \
      --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1 </dev/null >"$log" 2>&1
  )
}

echo "Unit test programs whole and shuffled, seed $seed"
started=0
while IFS=$'\t' read -r program folder; do
  if (( started >= jobs )); then wait -n || true; fi
  name=$(basename "$program")
  { run_whole "$program" "$folder" "$logs/$name.log" || touch "$logs/$name.failed"; } &
  started=$((started + 1))
done <<<"$programs"
wait

failures=0
while IFS=$'\t' read -r program folder; do
  name=$(basename "$program")
  if [[ -e $logs/$name.failed ]]; then
    failures=$((failures + 1))
    echo "FAILED: $name, whole and shuffled with seed $seed; its output: $logs/$name.log"
    # The decoders' complaints about the trick files drown gtest's own lines.
    grep -E -A12 ': Failure$|^\[  FAILED  \]|Sanitizer|terminate called' "$logs/$name.log" | head -200 || true
    echo "... the end of its output:"
    tail -n 15 "$logs/$name.log"
  else
    echo "passed: $name"
  fi
done <<<"$programs"
if (( failures > 0 )); then
  echo "$failures unit test program(s) failed whole and shuffled with seed $seed" >&2
  exit 1
fi
