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
# A display name Xlib cannot open: with DISPLAY unset JUCE falls back to ":0", and a test that
# touches the desktop would attach to whatever X server runs there.
env -u WAYLAND_DISPLAY DISPLAY=no-display HOME="$test_home" ctest --output-on-failure --parallel "$(nproc)" --timeout 600
