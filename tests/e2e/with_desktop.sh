#!/usr/bin/env bash
# with_desktop.sh <command> [args...]: runs the command on a desktop of its own: a new Xvfb
# display that Xvfb picks itself (-displayfd, so tests running in parallel never share one), the
# openbox window manager, and a D-Bus session bus from dbus-run-session. Exits with the
# command's status.
set -euo pipefail
workdir="$(mktemp -d)"
Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp 5>"$workdir/display" >/dev/null 2>&1 &
xvfb_pid=$!
openbox_pid=""
cleanup() {
  [[ -n "$openbox_pid" ]] && kill "$openbox_pid" 2>/dev/null
  kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$workdir"
}
trap cleanup EXIT
for _ in $(seq 1 200); do
  [[ -s "$workdir/display" ]] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.05
done
[[ -s "$workdir/display" ]] || { echo "with_desktop.sh: Xvfb did not start" >&2; exit 2; }
export DISPLAY=":$(head -n1 "$workdir/display")"
openbox --sm-disable >/dev/null 2>&1 &
openbox_pid=$!
# openbox marks the root window once it manages the screen.
for _ in $(seq 1 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.05
done
status=0
dbus-run-session -- "$@" || status=$?
exit "$status"
