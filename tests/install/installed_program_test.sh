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

# The manual page lands where man looks for the prefix, and reads without a warning.
manual=$prefix/share/man/man1/trimora.1
[ -f "$manual" ] || { echo "installed_program_test: $manual was not installed"; exit 1; }
if command -v man >/dev/null; then
  warnings=$(MANWIDTH=80 man --warnings -l "$manual" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "installed_program_test: man -l $manual: $warnings"; exit 1; }
  MANWIDTH=80 man -l "$manual" | grep -q -- '--keep-color' ||
    { echo "installed_program_test: the manual page names no --keep-color"; exit 1; }
fi

# The OCRmyPDF plugin lands where Debian's python3 looks for the prefix, and finds the
# trimora module installed beside it. A sanitized build's module cannot be loaded into an
# uninstrumented python3, so there the check stops at the files being in place.
if [ -x /usr/bin/python3 ]; then
  module=$(ls "$prefix"/lib/python3*/dist-packages/trimora_ocrmypdf.py)
  beside=$(dirname "$module")
  ls "$beside"/trimora*.so >/dev/null ||
    { echo "installed_program_test: no trimora module beside $module"; exit 1; }
  if [ "${3:-}" = sanitized ]; then
    exit 0
  fi
  found=$(cd "$work" && PATH=/usr/bin:/bin /usr/bin/python3 -c \
    'import sys; sys.path.insert(0, sys.argv[1]); import trimora_ocrmypdf as m; t = m.trimora_module(); print(t.__file__ if t else "")' \
    "$beside")
  case "$found" in
  "$beside"/*) ;;
  *) echo "installed_program_test: the plugin found the module '$found', not the one in $beside"; exit 1 ;;
  esac
  if /usr/bin/python3 -c 'import ocrmypdf' 2>/dev/null; then
    PYTHONPATH=$(dirname "$module") ocrmypdf --plugin trimora_ocrmypdf --help | grep -q -- --trimora-max-band ||
      { echo "installed_program_test: ocrmypdf --plugin trimora_ocrmypdf has no --trimora-max-band"; exit 1; }
  fi
fi
