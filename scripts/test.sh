#!/usr/bin/env bash
# Checks the includes against the layers (docs/layers.md); builds the program and its tests
# and runs the suite twice: plain (with the benchmarks built, warnings as errors; then each
# unit test program once more whole and shuffled, scripts/test-programs-whole.sh) and under
# AddressSanitizer + UndefinedBehaviorSanitizer; then the tests of the picture threads and of
# the loads, renders and outputs that use them under ThreadSanitizer; then builds the fuzzers
# of the readers of outside bytes with clang and runs each for 30 s.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-packages.sh

# The layers of docs/layers.md: no include points up a floor or closes a circle.
python3 scripts/check-layers.py

jobs=$(nproc)

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBILDSEITE_WERROR=ON -DBILDSEITE_BENCH=ON
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs"
# CTest runs each test alone; here each unit test program runs whole, in an order of a
# fresh seed it prints, with only descriptors 0-2 open.
bash scripts/test-programs-whole.sh build/test

cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DBILDSEITE_WERROR=ON -DBILDSEITE_SANITIZE=ON
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

# Only the tests that drive threads (the picture threads, the reads that share the picture
# memory budget, the scaling that waits for none of Qt's threads, the busy cursor's shared
# count, documents written with fonts of their own on separate threads, resource forks
# used on several threads at once, the helper processes started while the program's
# threads run, with a socket fed from another thread, picture helpers taken on several
# threads at once as they end, and the display's watch, whose handler of Qt's messages
# another thread may call while it is put in place): ThreadSanitizer
# slows everything down several times over, and the other tests run on the event loop's
# thread alone. The output tests that limit the address space cannot run beside the
# sanitizer's reserved shadow memory (under either sanitizer they skip themselves for the same
# reason).
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DBILDSEITE_WERROR=ON -DBILDSEITE_TSAN=ON
cmake --build build/tsan -j "$jobs" --target framework_core_tests framework_media_tests framework_gui_tests page_tests \
  pdf_fonts_tests false_helper_tests
threaded='^(framework_core_tests\.(OrderedWorkTest|WorkerPoolTest|AutoBusyCursorTest|MemoryBudget|UsableCoresTest'
threaded+='|MessageSocketTest|HelperProcessTest)'
threaded+='|framework_media_tests\.(Formats/PictureFileBytes|Sizes/PictureOpenSmall|PictureDecodeBudget'
threaded+='|SmoothScalerTest|PictureHelpersTest)'
threaded+='|framework_gui_tests\.DisplayLossWatchTest'
threaded+='|page_tests\.(PictureWorkersTest|PictureLoaderTest|PageRendererTest|PageOutputTest)'
threaded+='|pdf_fonts_tests\.(FontThreadsTest|mXFileThreadsTest)'
threaded+='|false_helper_tests\.(FalseHelperThreads|Ways/FalseHelperEndsAfterEachAnswer))\.'
beside_shadow_memory='OutputPicturesThatCannotBeMadePrintNothingAndSaveNothing'
beside_shadow_memory+='|PrintingThatRunsOutOfMemoryPrintsNothingSaysSoAndTheProgramGoesOn'
beside_shadow_memory+='|PrintingWhileThePictureThreadsRunOutOfMemoryEndsAndTheNextOutputIsWhole'
TSAN_OPTIONS="halt_on_error=1:suppressions=$PWD/tests/tsan.supp" \
  ctest --test-dir build/tsan --output-on-failure -j "$jobs" -R "$threaded" -E "$beside_shadow_memory"

bash scripts/fuzz.sh 30
