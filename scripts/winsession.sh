# Sourced by the scripts: a private Wine for the Windows tests, on the private display of
# scripts/xsession.sh (which must be up): a 64-bit prefix of its own, made once, and one
# persistent wineserver, so that each test program starts in a second rather than in ten. Stops
# exactly what it started.

winsession_start() {
  WINSESSION_DIR=$(mktemp -d -t quandrel-wine.XXXXXX)
  chmod 700 "$WINSESSION_DIR"
  export WINEPREFIX="$WINSESSION_DIR/prefix" WINEARCH=win64 WINEDEBUG=-all
  # No .NET or browser engine: nothing here needs them, and their installers would be asked for.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  WINSESSION_WINE=/usr/lib/wine/wine64
  [[ -x $WINSESSION_WINE ]] || WINSESSION_WINE=$(command -v wine64 || command -v wine)
  WINSESSION_SERVER=/usr/lib/wine/wineserver64
  [[ -x $WINSESSION_SERVER ]] || WINSESSION_SERVER=$(command -v wineserver)
  mkdir -m 700 "$WINEPREFIX"
  "$WINSESSION_SERVER" -p
  if ! "$WINSESSION_WINE" wineboot -i >"$WINSESSION_DIR/wineboot.log" 2>&1; then
    echo "Wine could not make its prefix:" >&2
    cat "$WINSESSION_DIR/wineboot.log" >&2
    return 1
  fi
  # Wine passes no QT_ variable on to its programs, and gives a program started from a pipe no
  # console window: Qt Test would write its report to the debugger only. The prefix's user
  # environment tells it that standard error is read.
  "$WINSESSION_WINE" reg add 'HKCU\Environment' /v QT_ASSUME_STDERR_HAS_CONSOLE /t REG_SZ \
    /d 1 /f >>"$WINSESSION_DIR/wineboot.log" 2>&1
  # Wine's desktop process ends once no program of the prefix has run for a moment, and the next
  # program to start a new one leaves it holding that program's output: a test of a prefix of its
  # own, or a gap between tests, would then fail the next test. A console that waits for ever on a
  # pipe with no end holds the desktop for the session.
  mkfifo -m 600 "$WINSESSION_DIR/hold"
  "$WINSESSION_WINE" cmd.exe <>"$WINSESSION_DIR/hold" >/dev/null 2>&1 &
  echo "Wine prefix made, wineserver kept running."
}

winsession_stop() {
  if [[ -n ${WINSESSION_DIR:-} ]]; then
    "$WINSESSION_SERVER" -k 2>/dev/null || true
    "$WINSESSION_SERVER" -w 2>/dev/null || true
    rm -rf "$WINSESSION_DIR"
    WINSESSION_DIR=""
  fi
}
