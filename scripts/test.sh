#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, headless.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
build_dir=${PLONKWERK_BUILD_DIR:-build}
test_home=$(mktemp -d)
trap 'rm -rf "$test_home"' EXIT
cd "$build_dir"
env -u DISPLAY HOME="$test_home" ctest --output-on-failure --parallel "$(nproc)" --timeout 600
