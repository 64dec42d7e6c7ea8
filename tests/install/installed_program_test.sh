#!/usr/bin/env bash
# Installs the whole build into a fresh prefix and runs the installed trimora from there,
# with no LD_LIBRARY_PATH: it must find the project's libraries through its own RPATH.
#   installed_program_test.sh BUILD_DIR SAMPLE_IMAGE
set -euo pipefail
build=$1 sample=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
program=$prefix/bin/trimora
[ -x "$program" ] || { echo "installed_program_test: $program was not installed"; exit 1; }

unset LD_LIBRARY_PATH
"$program" --version
cp "$sample" "$work/page.bmp"
"$program" clean -q "$work/page.bmp"
[ -s "$work/page.clean.tif" ] || { echo "installed_program_test: no output written"; exit 1; }
"$program" info "$work/page.clean.tif"
