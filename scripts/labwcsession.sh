# Sourced by scripts/test: starts a private headless labwc and stops exactly what it started. As
# with sway (scripts/wlsession.sh) the compositor runs as an unprivileged user (uid 65534 unless
# QUANDREL_WAYLAND_UID says otherwise) in a runtime directory of that user's; the tests, run as the
# caller, reach its socket by its full path, and XWayland admits the tests' user by name.

labwcsession_start() {
  local uid=${QUANDREL_WAYLAND_UID:-65534}
  local gid
  gid=$(getent passwd "$uid" | cut -d: -f4)
  gid=${gid:-$uid}
  LABWCSESSION_DIR=$(mktemp -d -t quandrel-labwc.XXXXXX)
  chmod 755 "$LABWCSESSION_DIR"
  mkdir -m 700 "$LABWCSESSION_DIR/runtime"
  chown "$uid:$gid" "$LABWCSESSION_DIR/runtime"
  local tester
  tester=$(id -un)
  # XWayland's display, told through a file once the tests' user may connect.
  local grant="xhost +si:localuser:$tester >/dev/null && echo \"\$DISPLAY\" > $LABWCSESSION_DIR/runtime/display.new && mv $LABWCSESSION_DIR/runtime/display.new $LABWCSESSION_DIR/runtime/display"
  # XWayland kept once started: started lazily it ends when its last client has gone a while and
  # comes back without the grant.
  mkdir -p "$LABWCSESSION_DIR/labwc"
  cat >"$LABWCSESSION_DIR/labwc/rc.xml" <<CONF
<?xml version="1.0"?>
<labwc_config>
  <core><xwaylandPersistence>yes</xwaylandPersistence></core>
</labwc_config>
CONF
  printf '%s\n' "sh -c '$grant'" >"$LABWCSESSION_DIR/labwc/autostart"
  chmod -R a+rX "$LABWCSESSION_DIR"
  chmod 700 "$LABWCSESSION_DIR/runtime"
  env -i PATH=/usr/bin:/bin HOME="$LABWCSESSION_DIR/runtime" XDG_RUNTIME_DIR="$LABWCSESSION_DIR/runtime" \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    setpriv --pdeathsig TERM --reuid="$uid" --regid="$gid" --clear-groups \
    labwc -C "$LABWCSESSION_DIR/labwc" >"$LABWCSESSION_DIR/compositor.log" 2>&1 &
  LABWCSESSION_PID=$!
  mkdir -m 700 "$LABWCSESSION_DIR/client-runtime"
  export XDG_RUNTIME_DIR="$LABWCSESSION_DIR/client-runtime"
  local scale
  scale=$(awk -v s="${QUANDREL_TEST_TIME_SCALE:-1}" 'BEGIN { s += 0; print (s > 0 ? s : 1) }')
  local deadline socket=""
  deadline=$((SECONDS + $(awk -v s="$scale" 'BEGIN { print int(30 * s + 0.999) }')))
  until [[ -n $socket ]]; do
    socket=$(find "$LABWCSESSION_DIR/runtime" -maxdepth 1 -name "wayland-[0-9]*" -type s | head -1)
    if ((SECONDS > deadline)) || ! kill -0 "$LABWCSESSION_PID" 2>/dev/null; then
      echo "labwc did not start:" >&2
      cat "$LABWCSESSION_DIR/compositor.log" >&2
      return 1
    fi
    sleep 0.05
  done
  export WAYLAND_DISPLAY=$socket
  deadline=$((SECONDS + $(awk -v s="$scale" 'BEGIN { print int(15 * s + 0.999) }')))
  until [[ -s $LABWCSESSION_DIR/runtime/display ]] || ((SECONDS > deadline)); do
    sleep 0.05
  done
  if [[ -s $LABWCSESSION_DIR/runtime/display ]]; then
    QUANDREL_XWAYLAND_DISPLAY=$(cat "$LABWCSESSION_DIR/runtime/display")
    export QUANDREL_XWAYLAND_DISPLAY
  else
    echo "XWayland did not start under labwc; its tests will skip:" >&2
    tail -5 "$LABWCSESSION_DIR/compositor.log" >&2
  fi
  echo "Headless labwc is up (uid $uid, XWayland on ${QUANDREL_XWAYLAND_DISPLAY:-none})."
}

labwcsession_stop() {
  local tries
  if [[ -n ${LABWCSESSION_PID:-} ]] && kill -0 "$LABWCSESSION_PID" 2>/dev/null; then
    kill "$LABWCSESSION_PID" 2>/dev/null || true
    for ((tries = 0; tries < 60; tries++)); do
      kill -0 "$LABWCSESSION_PID" 2>/dev/null || break
      sleep 0.05
    done
    kill -9 "$LABWCSESSION_PID" 2>/dev/null || true
    wait "$LABWCSESSION_PID" 2>/dev/null || true
  fi
  LABWCSESSION_PID=""
  if [[ -n ${LABWCSESSION_DIR:-} ]]; then
    rm -rf "$LABWCSESSION_DIR"
    LABWCSESSION_DIR=""
  fi
  unset WAYLAND_DISPLAY QUANDREL_XWAYLAND_DISPLAY XDG_RUNTIME_DIR
}
