#!/usr/bin/env bash
# hostile_checks.sh <hostile program> <drag source program>: runs the program over the hostile page
# (inside with_desktop.sh) and does for it what a page cannot do itself: drags inside the window,
# a drop from another program, and readings of the host's memory. Its findings join the page's in
# the report, which check_hostile_report.py judges; then the window is closed the way a user does.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/script_helpers.sh"
program="$1"
drag_source="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/notes" "$work/files" "$work/dropped"
: >"$work/files/never.pdf"
export PARCHMINT_E2E_REPORT="$work/report.jsonl" PARCHMINT_E2E_NOTES="$work/notes"
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
if ldd "$program" 2>/dev/null | grep -q libasan; then export PARCHMINT_E2E_SANITIZED=1; fi
note() { printf '%s\n' "$2" >"$work/notes/$1"; }
note files "$work/files"
note dropped-folder "$work/dropped"
"$program" 2>"$work/stderr" &
pid=$!

# Waits for the page's report of a phase; false when the page failed or the host ended.
wait_for() {
  for _ in $(seq 1 3000); do
    grep -q "\"phase\":\"$1\"" "$PARCHMINT_E2E_REPORT" 2>/dev/null && return 0
    grep -q '"phase":"error"' "$PARCHMINT_E2E_REPORT" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  fail "the page never reported \"$1\""
  return 1
}
status_kib() { awk -v key="$1:" '$1 == key { print $2 }' "/proc/$pid/status"; }
shell_report() { printf '%s\n' "$1" >>"$PARCHMINT_E2E_REPORT"; }
window_origin() { xdotool getwindowgeometry --shell "$1" | awk -F= '/^[XY]=/ { printf "%s ", $2 }'; }
# A drag with the main button from one screen point to another, in small steps as a hand moves.
drag() {
  xdotool mousemove "$1" "$2" mousedown 1
  for step in $(seq 1 12); do
    xdotool mousemove $(($1 + ($3 - $1) * step / 12)) $(($2 + ($4 - $2) * step / 12))
    sleep 0.05
  done
  sleep 0.3
  xdotool mouseup 1
  sleep 0.5
}

checks() {
  wait_for drag-ready || return
  local window x y
  window="$(xdotool search --onlyvisible --name '^Parchmint$' | head -n1)"
  read -r x y <<<"$(window_origin "$window")"
  # From the middle of each drag source (see index.html) into the drop zone.
  for left in 40 240 440 640; do
    drag $((x + left + 80)) $((y + 80)) $((x + left + 300)) $((y + 450))
  done
  note dragged 1
  wait_for drags || return

  "$drag_source" "file://$work/dropped" >"$work/drag_source.out" 2>"$work/drag_source.err" &
  local source_pid=$! source sx sy
  source="$(timeout 20 xdotool search --sync --onlyvisible --name '^drag source$' | head -n1)"
  [[ -n "$source" ]] || { fail "the drag source program shows no window"; return 1; }
  xdotool windowmove "$source" 1500 700
  timeout 10 xdotool windowactivate --sync "$source" || true
  sleep 0.3
  read -r sx sy <<<"$(window_origin "$source")"
  drag $((sx + 100)) $((sy + 100)) $((x + 500)) $((y + 450))
  for _ in $(seq 1 50); do kill -0 "$source_pid" 2>/dev/null || break; sleep 0.1; done
  kill "$source_pid" 2>/dev/null || true
  wait "$source_pid" 2>/dev/null || true
  shell_report "{\"phase\":\"shell-drop\",\"source\":\"$(tr -d '\n' <"$work/drag_source.out")\"}"
  note dropped 1
  wait_for drop || return
  wait_for secret || return

  # Eight 256 MiB uploads, dropped by navigating away once the host holds 192 MiB of them, before
  # the first is whole: the host's resident size returns to where it started. The uploads travel
  # one after another, at the sanitized build's pace too, hence the long wait.
  wait_for memory-ready || return
  sleep 2
  local before peak after
  before="$(status_kib VmRSS)"
  note memory-go 1
  wait_for uploads-started || return
  peak="$before"
  for _ in $(seq 1 600); do
    peak="$(status_kib VmRSS)"
    ((peak - before >= 192 * 1024)) && break
    sleep 0.1
  done
  note memory-away 1
  wait_for claim-ready || return
  sleep 2
  after="$(status_kib VmRSS)"
  shell_report "{\"phase\":\"shell-memory\",\"beforeKiB\":$before,\"peakKiB\":$peak,\"afterKiB\":$after}"

  # One upload that claims 4 GiB: what the host sets aside is what arrived, not the claim. Read
  # once the first chunks are in (or the host has answered the call), and half a second later.
  local data_before rss_before data rss data_peak=0 rss_peak=0 arrived=""
  data_before="$(status_kib VmData)"
  rss_before="$(status_kib VmRSS)"
  note claim-go 1
  wait_for claim-started || return
  for _ in $(seq 1 150); do
    rss="$(status_kib VmRSS)"
    ((rss - rss_before >= 16 * 1024)) && { arrived=1; break; }
    grep -q '"phase":"claim-answer"' "$PARCHMINT_E2E_REPORT" && break
    sleep 0.1
  done
  for _ in 1 2 3 4 5 6; do
    data="$(status_kib VmData)"
    rss="$(status_kib VmRSS)"
    ((data > data_peak)) && data_peak="$data"
    ((rss > rss_peak)) && rss_peak="$rss"
    sleep 0.1
  done
  note claim-away 1
  shell_report "{\"phase\":\"shell-claim\",\"arrived\":${arrived:-0},\"dataBeforeKiB\":$data_before,\"dataPeakKiB\":$data_peak,\"rssBeforeKiB\":$rss_before,\"rssPeakKiB\":$rss_peak}"
  wait_for done || return
}

checks || true
python3 "$here/check_hostile_report.py" "$PARCHMINT_E2E_REPORT" || status=1
window="$(xdotool search --onlyvisible --name '^Parchmint$' | head -n1 || true)"
if [[ -n "$window" ]]; then
  xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4 || true
fi
ended() { ! kill -0 "$pid" 2>/dev/null; }
for _ in $(seq 1 300); do ended && break; sleep 0.1; done
ended || { fail "the program still runs after the window was closed"; kill "$pid"; }
exit_status=0
wait "$pid" || exit_status=$?
if [[ "$exit_status" != 0 ]]; then
  echo "the program ended with status $exit_status; the end of its stderr:" >&2
  tail -n 40 "$work/stderr" >&2
  status=1
fi
exit "$status"
