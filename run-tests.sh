#!/usr/bin/env bash
# Builds and runs every test twice: a normal build, and one with AddressSanitizer and
# UndefinedBehaviorSanitizer; then a third build with ThreadSanitizer runs the test programs whose
# code starts threads. Fails when any test fails in any of them.
set -uo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh || exit 1
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

status=0
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo || exit 1
cmake --build build -j "$jobs" || exit 1
echo "== tests (normal build)"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600 || status=1

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORLEN_SANITIZE=ON -DQUORLEN_BENCH=OFF || exit 1
cmake --build build-asan -j "$jobs" || exit 1
echo "== tests (AddressSanitizer and UndefinedBehaviorSanitizer)"
# intercept_tls_get_addr=0: with it on, this compiler's leak checker can crash in its own thread
# tracer at exit (reading another thread's dynamic TLS) after every test passed.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900 || status=1

# Only the programs that start threads: the typing thread (also in the whole program's tests), and
# messages posted from other threads.
tsan_tests=(tests/text/ui/test_text_ui tests/platform/test_platform tests/app/test_app)
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORLEN_SANITIZE_THREAD=ON -DQUORLEN_BENCH=OFF || exit 1
cmake --build build-tsan -j "$jobs" --target "${tsan_tests[@]##*/}" || exit 1
echo "== tests (ThreadSanitizer)"
export TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp halt_on_error=1"
for t in "${tsan_tests[@]}"; do
  (cd "build-tsan/$(dirname "$t")" && timeout 900 "./$(basename "$t")") || status=1
done

exit $status
