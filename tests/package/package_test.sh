#!/usr/bin/env bash
# Makes the Debian package from a build with CPack, as scripts/package does,
# and checks it with dpkg-deb: its control fields, Depends as dpkg-shlibdeps
# worked it out plus the fonts, exactly the files it must hold, its copyright
# (LICENSE) and changelog, programs that still run after stripping and that
# name and search neither the source tree nor the build tree. Then,
# where lintian is installed, the same package made for /usr, as
# scripts/package makes it, must give no lintian error and none of the tags of
# a binary built or stripped otherwise than Debian builds (hardening-*,
# binary-has-unneeded-section) unless the build is not HARDENED (a sanitizer
# or debug build, which takes other flags). Nothing is installed.
#
#   package_test.sh BUILD_DIR PREFIX VERSION SOURCE_DIR [HARDENED: yes|no]
set -u
build=${1:?usage: package_test.sh BUILD_DIR PREFIX VERSION SOURCE_DIR [yes|no]}
prefix=${2:?}
version=${3:?}
source_dir=${4:?}
hardened=${5:-yes}
samples=$source_dir/samples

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
  echo "$root/share/doc/stabcrit/copyright"
  echo "$root/share/doc/stabcrit/changelog.gz"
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

# An installed program looks for its data where it is installed, never in the
# tree it was built from: no path of that tree (or of the build) is in it. A
# sanitizer or debug build names its sources for its reports and assertions,
# so only an optimised one is held to that.
names_tree() { strings "$1" | grep -qF -e "$source_dir" -e "$build"; }
if [ "$hardened" = yes ]; then
  for program in stabcrit doscmd kestrol kestrol2 stabscan; do
    check "$program from the package names neither $source_dir nor $build" \
      eval '! names_tree "$out/root/$root/bin/$program"'
  done
fi
# And where it looks: with its own share/stabcrit moved away, stabscan names
# every place it looked for bucl2.bas, none of them in either tree.
mv "$out/root/$root/share/stabcrit" "$out/root/$root/share/stabcrit.away"
looked=$(env -u STABCRIT_DATA_DIR "$out/root/$root/bin/stabscan" --function "F1(x)" 2>&1)
mv "$out/root/$root/share/stabcrit.away" "$out/root/$root/share/stabcrit"
check "without its share/stabcrit, stabscan from the package finds no bucl2.bas" \
  grep -q "is in none of the data directories" <<<"$looked"
check "stabscan from the package looks for bucl2.bas in neither $source_dir nor $build" \
  eval '! grep -qF -e "$source_dir" -e "$build" <<<"$looked"'

doc=$out/root/$root/share/doc/stabcrit
# The licence in the copyright file, its lines indented by one blank and an
# empty line written " .", is LICENSE's from "Permission" on.
licence_in_copyright() {
  sed -n '/^License: Expat$/,$p' "$doc/copyright" | tail -n +2 | sed 's/^ //; s/^\.$//'
}
licence_in_source() { sed -n '/^Permission is hereby granted/,$p' "$source_dir/LICENSE"; }
check "the copyright file is in Debian's machine-readable format" \
  grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$doc/copyright"
check "it names the holders of LICENSE" \
  grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' "$source_dir/LICENSE")" "$doc/copyright"
check "and carries the licence of LICENSE, word for word" [ "$(licence_in_copyright)" = "$(licence_in_source)" ]
zcat "$doc/changelog.gz" >"$out/changelog"
check "the changelog's latest entry is the project's version $version" \
  [ "$(dpkg-parsechangelog -l "$out/changelog" -S Version)" = "$version" ]
check "and is signed by the package's Maintainer" \
  [ "$(dpkg-parsechangelog -l "$out/changelog" -S Maintainer)" = "$(field Maintainer)" ]

if command -v lintian >/dev/null 2>&1; then
  mkdir "$out/usr"
  if cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out/usr" -D CPACK_PACKAGING_INSTALL_PREFIX=/usr \
    >"$out/usr/cpack.log" 2>&1; then
    # Info tags shown too: the hardening tags are among them. lintian says it
    # would rather not run as root, which the tests may be.
    lintian --display-info "$out/usr"/stabcrit_*.deb 2>&1 | grep -v "running with root privileges" >"$out/lintian.log"
    sed 's/^/| /' "$out/lintian.log"
    check "lintian finds no error in the package" [ -z "$(grep '^E:' "$out/lintian.log")" ]
    if [ "$hardened" = yes ]; then
      check "the programs are built and stripped as Debian builds them (no hardening-*, binary-has-unneeded-section)" \
        [ -z "$(grep -E ' (hardening-[a-z-]+|binary-has-unneeded-section) ' "$out/lintian.log")" ]
    else
      echo "note: a build with other flags than Debian's (sanitizers, Debug): its hardening is not checked"
    fi
  else
    check "cpack makes the package for /usr" false
    cat "$out/usr/cpack.log"
  fi
else
  echo "note: lintian is not installed (scripts/install-dependencies installs it); the package was not linted"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
