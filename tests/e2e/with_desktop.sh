#!/usr/bin/env bash
# with_desktop.sh <command> [args...]: runs the command on a desktop of its own: a new Xvfb
# display that Xvfb picks itself (-displayfd, so tests running in parallel never share one), the
# openbox window manager, and a D-Bus session bus from dbus-run-session (configured by the file
# $E2E_BUS_CONFIG when set). Exits with the command's status.
set -euo pipefail
workdir="$(mktemp -d)"
xvfb_pid=""
openbox_pid=""
wm_ready=""
cleanup() {
  if [[ -n "$openbox_pid" ]] && ! kill "$openbox_pid" 2>/dev/null; then
    echo "with_desktop.sh: openbox ended before the command did:" >&2
    cat "$workdir/openbox.log" >&2
  elif [[ -n "$openbox_pid" && -z "$wm_ready" ]]; then
    cat "$workdir/openbox.log" >&2
  fi
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$workdir" || true
}
trap cleanup EXIT

# Starts Xvfb and openbox; fails when openbox never manages the screen.
start_desktop() {
  : >"$workdir/display"
  Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp 5>"$workdir/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 200); do
    [[ -s "$workdir/display" ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  [[ -s "$workdir/display" ]] || { echo "with_desktop.sh: Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(head -n1 "$workdir/display")"
  openbox --sm-disable >"$workdir/openbox.log" 2>&1 &
  openbox_pid=$!
  # openbox marks the root window once it manages the screen. Without it the checks would run on
  # a desktop where nothing closes, restores or activates a window.
  for _ in $(seq 1 600); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && { wm_ready=1; return 0; }
    kill -0 "$openbox_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "with_desktop.sh: openbox did not take the screen:" >&2
  cat "$workdir/openbox.log" >&2
  return 1
}

# In a full parallel test run openbox has been seen to find no display on a server that had just
# given its number: start over on a fresh server, a few times, before giving up.
for attempt in 1 2 3; do
  start_desktop && break
  kill "$openbox_pid" "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  openbox_pid=""
  xvfb_pid=""
  [[ "$attempt" == 3 ]] && exit 2
done
status=0
dbus-run-session ${E2E_BUS_CONFIG:+--config-file="$E2E_BUS_CONFIG"} -- "$@" || status=$?
exit "$status"
