#!/usr/bin/env bash
# Makes the Debian package from a build with CPack, as scripts/package does,
# and checks it with dpkg-deb: its control fields, Depends as dpkg-shlibdeps
# worked it out plus the fonts, exactly the files it must hold, and programs
# that still run after stripping. Nothing is installed.
#
#   package_test.sh BUILD_DIR PREFIX VERSION SAMPLES_DIR
set -u
build=${1:?usage: package_test.sh BUILD_DIR PREFIX VERSION SAMPLES_DIR}
prefix=${2:?}
version=${3:?}
samples=${4:?}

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
  for sample in "$samples"/*.DAT "$samples"/*.frame; do echo "$root/share/stabcrit/$(basename "$sample")"; done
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

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
