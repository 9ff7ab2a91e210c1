#!/usr/bin/env bash
# Runs the VST 3 SDK's validator, with its extensive tests, on the built bundle and fails on
# any failed test. The validator lives beside the repository, in ../shared/tools.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${PLONKWERK_BUILD_DIR:-build}
validator=${PLONKWERK_VST3_VALIDATOR:-../shared/tools/vst3-validator}
bundle="$build_dir/Plonkwerk_artefacts/Release/VST3/Plonkwerk.vst3"

if [ ! -x "$validator" ]; then
  echo "validate-vst3: no validator at $validator" >&2
  exit 1
fi
if [ ! -d "$bundle" ]; then
  echo "validate-vst3: no bundle at $bundle (build first)" >&2
  exit 1
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
"$validator" -e "$bundle" >"$log" 2>&1 || status=$?

grep -E '^\[XXXXXXX Failed\]|ERROR' -B3 "$log" || true
summary=$(grep -E '^Result: [0-9]+ tests passed, [0-9]+ tests failed' "$log" | tail -n 1 || true)
if [ -z "$summary" ]; then
  tail -n 40 "$log" >&2
  echo "validate-vst3: the validator printed no summary (exit status $status)" >&2
  exit 1
fi
echo "validate-vst3: $summary"

failed=$(echo "$summary" | sed -E 's/.* ([0-9]+) tests failed.*/\1/')
if [ "$failed" != "0" ] || [ "$status" -ne 0 ]; then
  echo "validate-vst3: $failed failed tests (exit status $status)" >&2
  exit 1
fi
