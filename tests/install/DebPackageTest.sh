#!/usr/bin/env bash
# The Debian package that scripts/package builds for users (QUANDREL_DEB names it; scripts/test
# builds it first): named and versioned as the project, a release build, holding under /usr the
# same files as an install and nothing else, and depending on the package of every shared library
# the packaged program links (found by dpkg-shlibdeps, not typed by hand), plus the Qt platform
# plugin that Qt loads at run time; lintian finds no error and no warning in it, nor the infos of
# a program built without Debian's hardening or stripped less than Debian strips. The package is
# only read, never installed. Without a package the test is skipped (status 77).
#
#   DebPackageTest.sh <source dir> <application id> <version> <extension uuid>
set -euo pipefail
id=$2
version=$3
extension=$4
# shellcheck source=tests/install/InstallLayout.sh
source "$(dirname "$0")/InstallLayout.sh"

deb=${QUANDREL_DEB:-}
if [[ -z $deb ]]; then
  echo "SKIP: QUANDREL_DEB names no package to test (scripts/package builds one)"
  [[ -z ${QUANDREL_SKIP_LOG:-} ]] ||
    printf 'install_DebPackage\tQUANDREL_DEB names no package\n' >>"$QUANDREL_SKIP_LOG"
  exit 77
fi
[[ -f $deb ]] || fail "no package at $deb"
work=$(mktemp -d -t quandrel-deb.XXXXXX)
trap 'rm -rf "$work"' EXIT

field() { dpkg-deb --field "$deb" "$1"; }
expect_equal "the package name" "quandrel" "$(field Package)"
expect_equal "the package version" "$version" "$(field Version)"
expect_equal "the package architecture" "$(dpkg --print-architecture)" "$(field Architecture)"
[[ -n $(field Maintainer) ]] || fail "the package names no maintainer"
expect_equal "the file name" "quandrel_${version}_$(dpkg --print-architecture).deb" "$(basename "$deb")"

# The same files as an install, under /usr; directories aside.
expect_equal "the package's files" "$(install_layout "$id" "$extension" | sed 's|^|usr/|')" \
  "$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | sort)"

dpkg-deb --extract "$deb" "$work/root"
# KWin grants its window list to the program the installed entry names by its absolute path.
packaged_exec=$(sed -n 's/^Exec=//p' "$work/root/usr/share/applications/$id.desktop")
expect_equal "the packaged entry's Exec" "/usr/bin/Quandrel" "${packaged_exec%% *}"
[[ -x $work/root/usr/bin/Quandrel ]] || fail "the package holds no /usr/bin/Quandrel"
# GNOME Shell's extension answers the installed program alone, for this shell's versions.
metadata=$work/root/usr/share/gnome-shell/extensions/$extension/metadata.json
expect_equal "the extension's uuid" "$extension" \
  "$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["uuid"])' "$metadata")"
expect_equal "the program the extension answers" "/usr/bin/Quandrel" \
  "$(python3 -c 'import json, sys; print(*json.load(open(sys.argv[1]))["quandrel-programs"])' \
    "$metadata")"
expect_extension_for_shell "$(dirname "$metadata")"

# Every library the packaged program needs comes with a dependency on the package holding it.
depends=$(field Depends)
echo "Depends: $depends"
# The dependencies' package names, without versions (and alternatives beyond the first).
mapfile -t depended < <(tr ',' '\n' <<<"$depends" | sed -e 's/|.*//' -e 's/(.*//' -e 's/ //g')
depends_on() {
  local name
  for name in "${depended[@]}"; do
    [[ $name == "$1" ]] && return 0
  done
  return 1
}
multiarch=$(dpkg-architecture --query DEB_HOST_MULTIARCH)
# The package that holds a library of this architecture under that file name.
owner_of() {
  dpkg --search "$1" 2>/dev/null | while IFS= read -r line; do
    local package=${line%%: *} path=${line#*: }
    if [[ ${path##*/} == "$1" && $path == */$multiarch/* ]]; then
      echo "${package%%:*}"
      break
    fi
  done
}
mapfile -t needed < <(readelf --dynamic "$work/root/usr/bin/Quandrel" |
  sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
((${#needed[@]} > 0)) || fail "the packaged program needs no shared library"
# Users get the release build, never the tests' sanitizer build.
for library in "${needed[@]}"; do
  [[ $library != libasan* && $library != libubsan* ]] ||
    fail "the packaged program is a sanitizer build (it needs $library)"
done
for library in "${needed[@]}"; do
  owner=$(owner_of "$library")
  [[ -n $owner ]] || fail "no installed package holds $library"
  depends_on "$owner" || fail "the package does not depend on $owner, which holds $library"
done
# The versions come from the libraries' symbols files, which a hand-typed list would not have.
grep -Fq 'libqt6widgets6 (>= ' <<<"$depends" ||
  fail "the dependency on Qt Widgets carries no version"
depends_on qt6-qpa-plugins || fail "the package does not depend on the Qt platform plugins"

# What Debian's own checker says, infos and pedantic remarks included so that they show in the
# log; errors and warnings fail, and so do the infos of a program that Debian would build harder
# and strip further.
lintian_log=$work/lintian.log
status=0
lintian --fail-on error,warning --display-info --pedantic --tag-display-limit 0 "$deb" \
  >"$lintian_log" 2>&1 || status=$?
cat "$lintian_log"
# Its status is not 0 after an error or a warning, and when it could not read the package at all.
((status == 0)) || fail "lintian reports errors or warnings (status $status)"
if grep -q '^[EW]: ' "$lintian_log"; then fail "lintian reports errors or warnings"; fi
for tag in hardening-no-bindnow hardening-no-fortify-functions hardening-no-relro \
  binary-has-unneeded-section; do
  if grep -q " $tag" "$lintian_log"; then fail "lintian reports $tag"; fi
done
echo "PASS: the Debian package of $id"
