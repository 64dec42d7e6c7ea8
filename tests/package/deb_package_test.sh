#!/usr/bin/env bash
# The Debian package, end to end: made by cpack from the build, installed with apt-get,
# used (the batch tool on the sample scan, the viewer's --version, the Python module on a
# page, the OCRmyPDF plugin loaded by name, the library through pkg-config), removed with
# apt-get, and nothing of it left behind. Installing needs root: as any other user the
# test is skipped (exit status 77), as it is where a trimora package is already installed.
#   deb_package_test.sh BUILD_DIR SAMPLE_SCAN
set -euo pipefail
build=$1 sample=$2
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: installing a package needs root"
  exit 77
fi
if dpkg-query -W -f='${Status}' trimora 2>/dev/null | grep -q 'install ok installed'; then
  echo "skipped: a trimora package is installed already; this test would replace it"
  exit 77
fi
work=$(mktemp -d)
installed=0
cleanup() {
  [ $installed = 1 ] && { apt-get remove -y -qq trimora; dpkg --purge trimora; } >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "deb_package_test: $*" >&2; exit 1; }

echo "== cpack"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
debs=("$work"/package/trimora_*_amd64.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "no trimora_VERSION_amd64.deb was made"
deb=${debs[0]}
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in python3-numpy 'python3 (>= ' libqt6widgets6 liblept libqpdf libc6; do
  [[ $depends == *"$needed"* ]] || fail "the package does not depend on $needed"
done

echo "== apt-get install"
installed=1
apt-get install -y -qq --no-install-recommends "$deb" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "apt-get install failed"; }
dpkg -L trimora >"$work/files"
for file in /usr/bin/trimora /usr/bin/TrimoraDemo /usr/include/trimora.h \
            /usr/share/applications/trimorademo.desktop \
            /usr/share/icons/hicolor/32x32/apps/trimorademo.png \
            /usr/lib/python3/dist-packages/trimora_ocrmypdf.py \
            /usr/lib/python3/dist-packages/trimora.pyi; do
  grep -qx "$file" "$work/files" || fail "the package does not hold $file"
done
grep -q '/usr/lib/python3/dist-packages/trimora\.cpython-.*\.so$' "$work/files" ||
  fail "the package does not hold the Python module"

echo "== used"
# From a folder of its own, with nothing of the build on any search path.
cd "$work"
clean_env=(env -u PYTHONPATH -u LD_LIBRARY_PATH PATH=/usr/sbin:/usr/bin:/sbin:/bin)
help=$("${clean_env[@]}" trimora --help) && [[ $help == *"clean INPUT"* ]] || fail "trimora --help"
"${clean_env[@]}" trimora clean -q -o "$work/out" "$sample" || fail "trimora clean"
[ -f "$work/out/$(basename "${sample%.*}").tif" ] || fail "trimora clean wrote no page"
"${clean_env[@]}" QT_QPA_PLATFORM=offscreen TrimoraDemo --version || fail "TrimoraDemo --version"
"${clean_env[@]}" /usr/bin/python3 - <<'PY' || fail "the Python module"
import numpy as np
import trimora
assert trimora.__file__.startswith("/usr/lib/python3/dist-packages/"), trimora.__file__
page = np.full((400, 300), 235, np.uint8)
page[:, :30] = 20                      # a dark band on the left
page[100:110, 80:220] = 30             # a line of ink
cleaned = trimora.clean(page)
assert cleaned.image[:, :30].all() and not cleaned.image[100:110, 80:220].any()
assert cleaned.removed[:, :30].all() and cleaned.report["pixels_cleared"] > 0
print("python3: trimora", trimora.__version__, "cleaned a page")
PY
help=$("${clean_env[@]}" ocrmypdf --plugin trimora_ocrmypdf --help) &&
  [[ $help == *--trimora-max-band* ]] || fail "ocrmypdf does not load the plugin by name"
"${clean_env[@]}" pkg-config --exists trimora || fail "pkg-config does not find trimora"

echo "== apt-get remove"
apt-get remove -y -qq trimora >"$work/remove.log" 2>&1 ||
  { cat "$work/remove.log"; fail "apt-get remove failed"; }
installed=0
dpkg -L trimora 2>/dev/null | grep -q '^/' && fail "dpkg still lists the package's files"
# What dpkg may keep is its record of the ldconfig scripts, never a configuration file.
status=$(dpkg-query -W -f='${Status}' trimora 2>/dev/null || true)
[ -z "$status" ] || [[ $status == *not-installed* || $status == *config-files* ]] ||
  fail "dpkg still holds the package: $status"
[ -z "$(dpkg-query -W -f='${Conffiles}' trimora 2>/dev/null)" ] ||
  fail "the package left configuration files"
dpkg --purge trimora >/dev/null
left=0
while read -r path; do
  if [ -e "$path" ] && [ ! -d "$path" ]; then
    echo "left behind: $path" >&2
    left=1
  fi
done <"$work/files"
for folder in /usr/lib/cmake/Trimora /usr/share/doc/trimora; do
  [ -e "$folder" ] && { echo "left behind: $folder" >&2; left=1; }
done
[ $left = 0 ] || fail "apt-get remove left files behind"
echo "deb_package_test: made, installed, used and removed"
