#!/usr/bin/env bash
# Builds the libFuzzer programs of the readers of outside bytes with clang (build/fuzz) and
# runs each for the given number of seconds (default 30) on a copy of its seed corpus in
# build/fuzz/runs/<name>/, so the repository's seeds stay as they are. Fails as soon as one
# program finds a crash, a leak, a timeout or an allocation beyond the limit; the input that
# caused it is left in build/fuzz/runs/<name>/ and its path is printed.
#
#   scripts/fuzz.sh            30 seconds per program, as CI runs them
#   scripts/fuzz.sh 3600       an hour per program
#   scripts/fuzz.sh 600 tga    only the named programs
# A program's extra libFuzzer flags (such as -max_len) live in fuzz/<name>.options.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
shift || true
bash scripts/install-packages.sh

jobs=$(nproc)
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBILDSEITE_FUZZ=ON
cmake --build build/fuzz -j "$jobs" --target fuzzers

if [ $# -gt 0 ]; then
  names=("$@")
else
  names=()
  for source in fuzz/*_fuzz.cpp; do
    name=$(basename "$source" _fuzz.cpp)
    names+=("$name")
  done
fi

runs=$(pwd)/build/fuzz/runs
for name in "${names[@]}"; do
  program=$(pwd)/build/fuzz/fuzz/fuzz_$name
  if [ ! -x "$program" ]; then
    echo "fuzz.sh: $program was not built; is fuzz/${name}_fuzz.cpp registered in fuzz/CMakeLists.txt?" >&2
    exit 1
  fi
  work=$runs/$name
  options=
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/tmp"
  cp -R "fuzz/corpus/$name/." "$work/corpus/"
  # A program's own libFuzzer flags, from fuzz/<name>.options (one or more a line, "#"
  # starts a comment), come before the common ones through a starter in the run's folder.
  if [ -f "fuzz/$name.options" ]; then
    options=$(sed -e 's/#.*//' "fuzz/$name.options" | tr -s '[:space:]' ' ')
    printf '#!/bin/sh\nexec "%s" %s "$@"\n' "$program" "$options" >"$work/start"
    chmod +x "$work/start"
    program=$work/start
  fi
  echo "== fuzz_$name for $seconds s${options:+ with$options}"
  # Readers that take a file get it in the run's own temporary folder. The limits are those
  # of the program itself: no decode may be granted more than a GiB, so an input whose
  # resident memory passes 2 GB, or one allocation past 1.5 GB, is a bomb the header
  # checks let through, and an input that takes 10 s is one the pixel cap should have
  # stopped. A smaller quarantine of freed memory than AddressSanitizer's 256 MB triples the
  # inputs per second of the file readers, whose read buffers are fresh memory at every
  # input otherwise.
  if ! (cd "$work" && TMPDIR="$work/tmp" XDG_RUNTIME_DIR= QT_QPA_PLATFORM=offscreen \
        ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:quarantine_size_mb=64 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
          -malloc_limit_mb=1536 -print_final_stats=1 -artifact_prefix="$work/" \
          "$work/corpus" >"$work/log" 2>&1); then
    tail -n 60 "$work/log"
    echo "fuzz.sh: fuzz_$name failed; the input and the log are in $work/" >&2
    exit 1
  fi
  grep -E '^(Done|stat::number_of_executed_units|#[0-9]+ *DONE)' "$work/log" || tail -n 3 "$work/log"
done
echo "fuzz.sh: ${#names[@]} fuzzers ran clean for $seconds s each"
