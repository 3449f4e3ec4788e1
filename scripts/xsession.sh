# Sourced by the scripts: starts a private virtual display with a window manager and stops exactly
# what it started. The display number comes from Xvfb itself (-displayfd), so it never collides
# with a display already in use. The manager is the one QUANDREL_WM names (openbox when unset; see
# scripts/wm). XSESSION_WMREADY may name the tests' quandrel-wmready, which waits until the
# manager takes in windows; without it the session waits until the manager has announced itself.

# A manager that ends before it has announced itself gets one more session: once in some hundred
# starts, mutter could not open a display that Xvfb had just said was ready.
xsession_start() {
  local status=0
  xsession_start_once "$@" || status=$?
  if ((status == 2)); then
    echo "starting the session once more" >&2
    xsession_stop
    status=0
    xsession_start_once "$@" || status=$?
  fi
  return $((status == 0 ? 0 : 1))
}

xsession_start_once() {
  local size=${1:-1024x768x24}
  local root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  XSESSION_DIR=$(mktemp -d -t quandrel-x.XXXXXX)
  chmod 700 "$XSESSION_DIR"
  mkdir -m 700 "$XSESSION_DIR/runtime"
  mkfifo "$XSESSION_DIR/displayfd"

  Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp \
    3>"$XSESSION_DIR/displayfd" >"$XSESSION_DIR/xvfb.log" 2>&1 &
  XSESSION_XVFB_PID=$!
  local number=""
  read -r number <"$XSESSION_DIR/displayfd" || true
  if [[ -z $number ]]; then
    echo "Xvfb did not start:" >&2
    cat "$XSESSION_DIR/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$number"
  export XDG_RUNTIME_DIR="$XSESSION_DIR/runtime"

  "$root/scripts/wm" >"$XSESSION_DIR/wm.log" 2>&1 &
  XSESSION_WM_PID=$!
  local wm=${QUANDREL_WM:-openbox}
  # The window manager is ready once it has announced itself on the root window; a slow machine
  # gets the tests' time scale (QUANDREL_TEST_TIME_SCALE) here too.
  local limit
  limit=$(awk -v s="${QUANDREL_TEST_TIME_SCALE:-1}" 'BEGIN { s += 0; print int(30 * (s > 0 ? s : 1) + 0.999) }')
  local deadline=$((SECONDS + limit))
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
    if ! kill -0 "$XSESSION_WM_PID" 2>/dev/null; then
      echo "$wm ended before it started:" >&2
      cat "$XSESSION_DIR/wm.log" "$XSESSION_DIR/xvfb.log" >&2
      return 2
    fi
    if ((SECONDS > deadline)); then
      echo "$wm did not start:" >&2
      cat "$XSESSION_DIR/wm.log" >&2
      return 1
    fi
    sleep 0.05
  done
  if [[ -n ${XSESSION_WMREADY:-} ]] && ! "$XSESSION_WMREADY"; then
    echo "$wm does not take in windows:" >&2
    cat "$XSESSION_DIR/wm.log" >&2
    return 1
  fi
  echo "Virtual display $DISPLAY ($size) with $wm is up."
}

# Whether the process runs (an ended child not yet waited for still answers kill -0).
xsession_running() {
  local state
  state=$(sed -E 's/.*\) (.).*/\1/' "/proc/$1/stat" 2>/dev/null) || return 1
  [[ -n $state && $state != Z ]]
}

xsession_stop() {
  local pid tries
  for pid in ${XSESSION_WM_PID:-} ${XSESSION_XVFB_PID:-}; do
    if kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      # A server that hangs on its way out is killed after a few seconds rather than waited for.
      for ((tries = 0; tries < 60; tries++)); do
        xsession_running "$pid" || break
        sleep 0.05
      done
      kill -9 "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  XSESSION_WM_PID=""
  XSESSION_XVFB_PID=""
  if [[ -n ${XSESSION_DIR:-} ]]; then
    rm -rf "$XSESSION_DIR"
    XSESSION_DIR=""
  fi
}
