#!/usr/bin/env bash
# fs_checks.sh <fs-checks program> <drag source program>: runs the program over the fs fixture
# page (inside with_desktop.sh). With nothing in the scope, the page's attacks on a folder of its
# temporary directory are all refused. Then a second program drags the folder "road" onto the
# window, and the page reads a file from it and saves a PDF through the save road. The program is
# killed while a second save is half written; after a restart and a new drop, prepare removes the
# leftover. Last the window is closed the way a user does.
set -euo pipefail
program="$1"
drag_source="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
source "$here/fixture_run.sh"
temp="$work/tmp"
mkdir -p "$temp/attacked" "$temp/road"
printf 'secret' >"$temp/attacked/secret.txt"
{ printf '%%PDF-1.7\n'; head -c 3000000 /dev/urandom; } >"$temp/road/input.pdf"
printf 'first\r\nzweite Zeile \xc3\xa4\n\nlast' >"$temp/road/notes.txt"
export TMPDIR="$temp"
status=0

main_window() { xdotool search --sync --onlyvisible --name '^Parchmint$' | head -n1; }

# Drags the folder from the drag source's window onto the middle of the window "main".
drop_road() {
  "$drag_source" "$temp/road" &
  local source_pid=$!
  local source target
  source="$(xdotool search --sync --onlyvisible --name '^drag source$' | head -n1)"
  target="$(main_window)"
  xdotool windowmove --sync "$target" 0 0
  xdotool windowmove --sync "$source" 1500 100
  sleep 0.5
  xdotool mousemove --sync 1600 200 mousedown 1
  sleep 0.2
  for x in 1595 1590 1580 1540 1400 1200 1000 800 600 450; do
    xdotool mousemove --sync "$x" 300
    sleep 0.05
  done
  sleep 0.5
  xdotool mouseup 1
  sleep 0.5
  kill "$source_pid"
  wait "$source_pid" 2>/dev/null || true
}

# A drag on a busy desktop can get lost: drop again until the page reports the phase.
drop_road_until() {
  for _ in 1 2 3; do
    drop_road
    wait_for_phase "$1" 150
    grep -qE "\"phase\":\"($1|error)\"" "$PARCHMINT_E2E_REPORT" && return 0
  done
}

start_fixture "$program"
wait_for_phase fs
python3 "$here/check_fs_report.py" "$PARCHMINT_E2E_REPORT" "$temp" fs || status=1
drop_road_until road
python3 "$here/check_fs_report.py" "$PARCHMINT_E2E_REPORT" "$temp" road || status=1

kill -9 "$pid"
wait "$pid" 2>/dev/null || true
[[ -e "$temp/road/.out.pdf.parchmint-crashed.tmp" ]] || { echo "FAIL the killed run left no temporary" >&2; status=1; }
: >"$PARCHMINT_E2E_REPORT"
start_fixture "$program"
wait_for_phase fs
drop_road_until recovered
python3 "$here/check_fs_report.py" "$PARCHMINT_E2E_REPORT" "$temp" recovered || status=1
close_fixture "$(main_window)" || status=1
exit "$status"
