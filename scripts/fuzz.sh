#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own folder (build-fuzz) and runs each for a
# bounded time (PLONKWERK_FUZZ_SECONDS, 60 by default) on seeds that the tests write. Fails on any
# crash, sanitizer finding, JUCE assertion, leak or time-out; the input that caused it is kept in
# <fuzz folder>/findings/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${PLONKWERK_FUZZ_SECONDS:-60}
fuzz_dir=${PLONKWERK_FUZZ_BUILD_DIR:-build-fuzz}
build_dir=${PLONKWERK_BUILD_DIR:-build}

# Each fuzz target, and the test program whose inputs seed it.
targets=(
  "signed_notice:notice_tests"
  "pack_archive:notice_tests"
  "state_chunk:processor_tests"
  "project:processor_tests"
  "drop:processor_tests"
  "take:processor_tests"
)

./scripts/install-deps.sh
if [ ! -f "$fuzz_dir/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$fuzz_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLONKWERK_FUZZ=ON
fi
cmake --build "$fuzz_dir" --parallel "$(nproc)"
./scripts/build.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seeds="$work/seeds"
mkdir -p "$work/home"

declare -A seeded=()
for entry in "${targets[@]}"; do
  tests=${entry#*:}
  if [ -z "${seeded[$tests]:-}" ]; then
    if ! env -u WAYLAND_DISPLAY DISPLAY=no-display HOME="$work/home" PLONKWERK_FUZZ_CORPUS="$seeds" "$build_dir/tests/$tests" >"$work/$tests.log" 2>&1; then
      cat "$work/$tests.log" >&2
      echo "fuzz: $tests failed while writing seeds" >&2
      exit 1
    fi
    seeded[$tests]=1
  fi
done

failed=0
for entry in "${targets[@]}"; do
  name=${entry%%:*}
  mkdir -p "$seeds/$name" "$work/corpus/$name" "$fuzz_dir/findings/$name"
  dict=()
  if [ -f "fuzz/$name.dict" ]; then
    dict=(-dict="fuzz/$name.dict")
  fi
  echo "fuzz: $name for ${seconds}s on $(find "$seeds/$name" -type f | wc -l) seeds"
  if ! "$fuzz_dir/fuzz/fuzz_$name" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$fuzz_dir/findings/$name/" \
      "$work/corpus/$name" "$seeds/$name" >"$work/$name.log" 2>&1; then
    tail -n 60 "$work/$name.log" >&2
    echo "fuzz: $name found a problem; its input is in $fuzz_dir/findings/$name/" >&2
    failed=1
    continue
  fi
  grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb|^#[0-9]+.*DONE" "$work/$name.log" || true
  echo "fuzz: $name clean"
done
exit $failed
