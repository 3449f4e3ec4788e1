#!/usr/bin/env bash
# The Debian package installed as a user installs it, on a headless desktop of this machine:
# installed by dpkg into an overlay of this system whose changes live in memory and end with the
# test, so that the system itself stays as it was. There InstalledPackageCheck.py starts the
# desktop (GNOME Shell with the packaged extension enabled before the start, or KWin granting by
# the installed desktop file) and the installed program, which is to list its own native Wayland
# window with its owner. Without a package, or without the root that dpkg and the overlay need,
# the test is skipped (status 77).
#
#   InstalledPackageTest.sh <test name> gnome <extension uuid>
#   InstalledPackageTest.sh <test name> kwin
set -euo pipefail
test_name=$1
shift
skip() {
  echo "SKIP: $1"
  [[ -z ${QUANDREL_SKIP_LOG:-} ]] ||
    printf '%s\t%s\n' "$test_name" "$1" >>"$QUANDREL_SKIP_LOG"
  exit 77
}
deb=${QUANDREL_DEB:-}
[[ -n $deb ]] || skip "QUANDREL_DEB names no package"
[[ -f $deb ]] || { echo "FAIL: no package at $deb" >&2; exit 1; }
(($(id -u) == 0)) || skip "installing the package into an overlay needs root"
work=$(mktemp -d -t quandrel-installed.XXXXXX)
cp "$deb" "$work/quandrel.deb"
cp "$(dirname "$0")/InstalledPackageCheck.py" "$work/"

# The overlay's writes go to a tmpfs of this test's own mount namespace, gone with it; the test's
# temporary folder is the same inside. This process becomes unshare, whose end kills the shell
# in the namespace, whose end kills the check (and the check's end what it started), so that
# nothing outlives a test that is killed; the folder then goes with the run's own.
exec unshare --mount --propagation private --fork --kill-child -- /bin/bash -euc '
  work=$1
  shift
  layer=$work/layer
  mkdir "$layer"
  mount -t tmpfs tmpfs "$layer"
  mkdir "$layer/upper" "$layer/work" "$layer/root"
  mount -t overlay overlay -o "lowerdir=/,upperdir=$layer/upper,workdir=$layer/work" "$layer/root"
  for place in /proc /sys /dev; do mount --rbind "$place" "$layer/root$place"; done
  mount -t tmpfs -o mode=1777 tmpfs "$layer/root/tmp"
  mkdir -p "$layer/root$work" && mount --bind "$work" "$layer/root$work"
  mount -t tmpfs -o mode=755 tmpfs "$layer/root/run"
  chroot "$layer/root" dpkg --install "$work/quandrel.deb" >"$work/dpkg.log" 2>&1 || {
    cat "$work/dpkg.log" >&2
    echo "FAIL: dpkg could not install the package" >&2
    exit 1
  }
  mkdir -m 1777 "$layer/root/tmp/.X11-unix"
  status=0
  chroot "$layer/root" /usr/bin/env -C "$work" HOME="$work" \
    /usr/bin/python3 "$work/InstalledPackageCheck.py" "$work/check" "$@" || status=$?
  umount --recursive "$layer"
  rm -rf "$work"
  exit "$status"
' installed "$work" "$@"
