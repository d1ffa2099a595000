#!/usr/bin/env bash
# A short real libFuzzer run of every fuzz target (clang only; skipped without it). Replaying
# the corpus as a test cannot show that a target fails to start or trips over its own
# instrumentation; a few thousand runs do, at little cost. CTest runs it as Fuzz.Smoke.
#   tools/fuzz-smoke.sh                 builds into build-fuzz/ (or $VANTREL_FUZZ_BUILD_DIR)
#   VANTREL_FUZZ_RUNS=5000 tools/fuzz-smoke.sh
# Exit status 77 when skipped, so that CTest reports it as skipped rather than passed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz smoke run skipped: no clang"
  exit 77
fi
# clang without its libFuzzer runtime (libclang-rt-*-dev) cannot link a target.
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
  >"$probe/probe.cpp"
if ! clang++ -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1; then
  echo "fuzz smoke run skipped: clang cannot link libFuzzer targets (libclang-rt missing)"
  exit 77
fi
rm -rf "$probe"
build="${VANTREL_FUZZ_BUILD_DIR:-$root/build-fuzz}"
runs="${VANTREL_FUZZ_RUNS:-2000}"
# Only the libraries and the fuzz targets: the tests already ran in the ordinary build.
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DVANTREL_FUZZ=ON -DVANTREL_TESTS=OFF \
  -DVANTREL_BENCH=OFF >/dev/null
mapfile -t targets < <(cd "$root/fuzz" && ls -1 *.cpp | sed 's/\.cpp$//')
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export QT_QPA_PLATFORM=offscreen TMPDIR="$scratch"
failed=0
for name in "${targets[@]}"; do
  # New inputs go to a scratch folder, never into the corpus of the source tree.
  mkdir -p "$scratch/$name"
  if ! "$build/bin/fuzz_$name" -runs="$runs" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
      "$scratch/$name" "$root/tests/data/fuzz/$name" >"$scratch/$name.log" 2>&1; then
    echo "fuzz_$name FAILED"; tail -n 40 "$scratch/$name.log"; failed=1
  else
    echo "fuzz_$name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$scratch/$name.log" || true)"
  fi
done
exit "$failed"
