#!/usr/bin/env bash
# Makes the Debian package from a build with CPack, as scripts/package does,
# and checks it with dpkg-deb: its control fields, Depends as dpkg-shlibdeps
# worked it out plus the fonts, exactly the files it must hold, programs
# that still run after stripping, and programs that name neither the source
# tree nor the build tree they were made in. Nothing is installed.
#
#   package_test.sh BUILD_DIR PREFIX VERSION SAMPLES_DIR SOURCE_DIR
set -u
build=${1:?usage: package_test.sh BUILD_DIR PREFIX VERSION SAMPLES_DIR SOURCE_DIR}
prefix=${2:?}
version=${3:?}
samples=${4:?}
source=${5:?}

out=$(mktemp -d "${TMPDIR:-/tmp}/stabcrit-package.XXXXXX")
trap 'rm -rf "$out"' EXIT

passed=0
failed=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
    echo "ok: $what"
  else
    failed=$((failed + 1))
    echo "FAIL: $what"
  fi
}

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1; then
  echo "FAIL: cpack did not make the package"
  cat "$out/cpack.log"
  exit 1
fi
deb=$(ls "$out"/stabcrit_*.deb)
field() { dpkg-deb --field "$deb" "$1"; }

check "the file is named as Debian names packages" [ "$(basename "$deb")" = "stabcrit_${version}_$(dpkg --print-architecture).deb" ]
check "Package is stabcrit" [ "$(field Package)" = stabcrit ]
check "Version is the project's version $version" [ "$(field Version)" = "$version" ]
check "Architecture is this machine's" [ "$(field Architecture)" = "$(dpkg --print-architecture)" ]
check "a Maintainer is given" [ -n "$(field Maintainer)" ]
check "a Description is given" [ -n "$(field Description)" ]

# Each entry of Depends, without its version.
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')
depends_on() { grep -qx -- "$1" <<<"$depends"; }
for package in console-setup-linux libc6 libstdc++6 libvterm0 libchafa0 libncursesw6 libpng16-16 zlib1g; do
  check "Depends names $package" depends_on "$package"
done
check "the libraries' entries carry versions (dpkg-shlibdeps)" grep -q 'libc6 (>= ' <<<"$(field Depends)"

files=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort)
root=${prefix#/}
expected=$(
  for program in stabcrit doscmd kestrol kestrol2 stabscan; do
    echo "$root/bin/$program"
    echo "$root/share/man/man1/$program.1.gz"
  done
  echo "$root/share/stabcrit/bucl2.bas"
  for sample in "$samples"/*.DAT; do echo "$root/share/stabcrit/$(basename "$sample")"; done
)
expected=$(sort <<<"$expected")
check "the package holds the programs, their man pages, bucl2.bas and the samples, and nothing else" \
  [ "$files" = "$expected" ]
[ "$files" = "$expected" ] || diff <(echo "$expected") <(echo "$files")

dpkg-deb -x "$deb" "$out/root"
for program in stabcrit doscmd kestrol kestrol2 stabscan; do
  check "$program from the package answers --version" \
    grep -q "$version" <<<"$("$out/root/$root/bin/$program" --version 2>&1)"
done
check "the man pages in the package are gzip files" gzip -t "$out/root/$root/share/man/man1/"*.1.gz

# An installed program looks for its data where it is installed, never in the
# tree it was built from: no path of that tree (or of the build) is in it.
names_tree() { strings "$1" | grep -qF -e "$source" -e "$build"; }
for program in stabcrit doscmd kestrol kestrol2 stabscan; do
  check "$program from the package names neither $source nor $build" \
    eval '! names_tree "$out/root/$root/bin/$program"'
done
# And where it looks: with its own share/stabcrit moved away, stabscan names
# every place it looked for bucl2.bas, none of them in either tree.
mv "$out/root/$root/share/stabcrit" "$out/root/$root/share/stabcrit.away"
looked=$(env -u STABCRIT_DATA_DIR "$out/root/$root/bin/stabscan" --function "F1(x)" 2>&1)
mv "$out/root/$root/share/stabcrit.away" "$out/root/$root/share/stabcrit"
check "without its share/stabcrit, stabscan from the package finds no bucl2.bas" \
  grep -q "is in none of the data directories" <<<"$looked"
check "stabscan from the package looks for bucl2.bas in neither $source nor $build" \
  eval '! grep -qF -e "$source" -e "$build" <<<"$looked"'

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
