#!/usr/bin/env bash
# Configures and builds the whole tree in ./build (Release), or in $PLONKWERK_BUILD_DIR. Extra
# arguments go to cmake --build.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${PLONKWERK_BUILD_DIR:-build}
# PLONKWERK_CONFIGURE_ARGS adds cmake options (a sanitizer, say); CC and CXX choose the compiler
# of a new folder.
configure_args=${PLONKWERK_CONFIGURE_ARGS:-}
if [ ! -f "$build_dir/CMakeCache.txt" ] || [ -n "$configure_args" ]; then
  # shellcheck disable=SC2086 # the options are separate words
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release $configure_args
fi
cmake --build "$build_dir" --parallel "$(nproc)" "$@"
