# Sourced by scripts/test: starts a private headless sway and stops exactly what it started.
# sway refuses to run as root, so it runs as an unprivileged user (uid 65534 unless
# QUANDREL_WAYLAND_UID says otherwise) in a runtime directory of that user's; the tests, run as
# the caller, reach its sockets by their full paths (WAYLAND_DISPLAY may name a path).

wlsession_start() {
  local uid=${QUANDREL_WAYLAND_UID:-65534}
  local gid
  gid=$(getent passwd "$uid" | cut -d: -f4)
  gid=${gid:-$uid}
  WLSESSION_DIR=$(mktemp -d -t quandrel-wl.XXXXXX)
  # The compositor's user reads its configuration here; the runtime directory is its alone.
  chmod 755 "$WLSESSION_DIR"
  mkdir -m 700 "$WLSESSION_DIR/runtime"
  chown "$uid:$gid" "$WLSESSION_DIR/runtime"
  # XWayland admits only the compositor's user: the tests' user is let in by name.
  local tester
  tester=$(id -un)
  # Every view floats, so that a client's own size holds as on a stacking desktop. XWayland
  # starts with sway and stays: started lazily, sway 1.10 ends it once its last client has been
  # gone a while and starts it again for the next one without the grant below, which then
  # refuses the tests' user. The grant tells the display through a file.
  cat >"$WLSESSION_DIR/sway.conf" <<CONF
xwayland force
for_window [title=".*"] floating enable
exec sh -c 'xhost +si:localuser:$tester >/dev/null && echo "\$DISPLAY" > $WLSESSION_DIR/runtime/display.new && mv $WLSESSION_DIR/runtime/display.new $WLSESSION_DIR/runtime/display'
CONF
  chmod 644 "$WLSESSION_DIR/sway.conf"

  # The compositor ends with the shell that started it (setpriv sets the signal after the uid
  # change, which would clear one set before).
  env -i PATH=/usr/bin:/bin HOME="$WLSESSION_DIR/runtime" XDG_RUNTIME_DIR="$WLSESSION_DIR/runtime" \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    setpriv --pdeathsig TERM --reuid="$uid" --regid="$gid" --clear-groups \
    sway -c "$WLSESSION_DIR/sway.conf" >"$WLSESSION_DIR/sway.log" 2>&1 &
  WLSESSION_PID=$!
  # The tests' own runtime directory: the compositor's is its user's alone, and one left over from
  # an X session may be gone.
  mkdir -m 700 "$WLSESSION_DIR/client-runtime"
  export XDG_RUNTIME_DIR="$WLSESSION_DIR/client-runtime"
  # A slow machine gets the tests' time scale (QUANDREL_TEST_TIME_SCALE) here too.
  local scale
  scale=$(awk -v s="${QUANDREL_TEST_TIME_SCALE:-1}" 'BEGIN { s += 0; print (s > 0 ? s : 1) }')
  local deadline socket=""
  deadline=$((SECONDS + $(awk -v s="$scale" 'BEGIN { print int(30 * s + 0.999) }')))
  until [[ -n $socket && -S $WLSESSION_DIR/runtime/wayland-1 ]]; do
    socket=$(find "$WLSESSION_DIR/runtime" -maxdepth 1 -name "sway-ipc.*.sock" -type s | head -1)
    if ((SECONDS > deadline)) || ! kill -0 "$WLSESSION_PID" 2>/dev/null; then
      echo "sway did not start:" >&2
      cat "$WLSESSION_DIR/sway.log" >&2
      return 1
    fi
    sleep 0.05
  done
  export WAYLAND_DISPLAY="$WLSESSION_DIR/runtime/wayland-1"
  export SWAYSOCK="$socket"
  # Without XWayland its tests skip, which the run's summary reports as unexpected.
  deadline=$((SECONDS + $(awk -v s="$scale" 'BEGIN { print int(15 * s + 0.999) }')))
  until [[ -s $WLSESSION_DIR/runtime/display ]] || ((SECONDS > deadline)); do
    sleep 0.05
  done
  if [[ -s $WLSESSION_DIR/runtime/display ]]; then
    QUANDREL_XWAYLAND_DISPLAY=$(cat "$WLSESSION_DIR/runtime/display")
    export QUANDREL_XWAYLAND_DISPLAY
  else
    echo "XWayland did not start under sway; its tests will skip:" >&2
    tail -5 "$WLSESSION_DIR/sway.log" >&2
  fi
  echo "Headless sway is up (uid $uid, XWayland on ${QUANDREL_XWAYLAND_DISPLAY:-none})."
}

wlsession_stop() {
  local tries
  if [[ -n ${WLSESSION_PID:-} ]] && kill -0 "$WLSESSION_PID" 2>/dev/null; then
    kill "$WLSESSION_PID" 2>/dev/null || true
    for ((tries = 0; tries < 60; tries++)); do
      kill -0 "$WLSESSION_PID" 2>/dev/null || break
      sleep 0.05
    done
    kill -9 "$WLSESSION_PID" 2>/dev/null || true
    wait "$WLSESSION_PID" 2>/dev/null || true
  fi
  WLSESSION_PID=""
  if [[ -n ${WLSESSION_DIR:-} ]]; then
    rm -rf "$WLSESSION_DIR"
    WLSESSION_DIR=""
  fi
  unset WAYLAND_DISPLAY SWAYSOCK QUANDREL_XWAYLAND_DISPLAY XDG_RUNTIME_DIR
}
