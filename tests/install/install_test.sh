#!/usr/bin/env bash
# Installs the build into a fresh prefix, then builds an outside C program against it twice,
# with pkg-config and with CMake's find_package, and runs both.
#   install_test.sh BUILD_DIR LIBDIR C_COMPILER [EXTRA_C_FLAGS]
set -euo pipefail
build=$1 libdir=$2 cc=$3 extra=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

# The library's component only: the other programs of the build are no business of this test.
cmake --install "$build" --prefix "$prefix" --component Trimora >/dev/null
for file in include/trimora.h include/globalmem.h "$libdir/pkgconfig/trimora.pc" \
            "$libdir/cmake/Trimora/TrimoraConfig.cmake"; do
  [ -f "$prefix/$file" ] || { echo "install_test: $file was not installed"; exit 1; }
done

echo "== pkg-config"
flags=$(PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig" pkg-config --cflags --libs trimora)
# shellcheck disable=SC2086
"$cc" -std=c11 -Wall -Wextra -Werror $extra "$here/outside_caller.c" -o "$work/by_pkg_config" $flags
"$work/by_pkg_config"

echo "== find_package"
cmake -S "$here/find_package" -B "$work/cmake" -G Ninja -DCMAKE_C_COMPILER="$cc" \
  -DCMAKE_C_FLAGS="$extra" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake" >/dev/null
"$work/cmake/outside_caller"
