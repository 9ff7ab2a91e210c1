#!/usr/bin/env bash
# Installs what is missing, builds the standalone program (only it: no tests or benchmarks) and
# starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh --target Plonkwerk_Standalone
build_dir=${PLONKWERK_BUILD_DIR:-build}
program="$build_dir/Plonkwerk_artefacts/Release/Standalone/Plonkwerk"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Plonkwerk on a virtual X display (xvfb-run)." >&2
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$program" "$@"
fi
exec "$program" "$@"
