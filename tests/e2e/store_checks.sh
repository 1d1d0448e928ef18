#!/usr/bin/env bash
# store_checks.sh <store-checks program> <drag source program>: the page's key-value stores through
# the real program (inside with_desktop.sh), over a data directory in a temporary folder. Values set
# in one run are there in the next after the window was closed the way a user closes it; a damaged
# store file is left as it is; kill -9 during 1,000 rapid sets leaves a store file that parses.
# Each cap of the stores is hit with its sentence and the host answering after it. Last a second
# program drops a folder onto the window, the page opens file handles in it until the host refuses
# one, and the store value it sets then is written when the window closes.
set -euo pipefail
program="$1"
drag_source="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
pid=""
trap '[[ -n "$pid" ]] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
source "$here/script_helpers.sh"
export PARCHMINT_E2E_REPORT="$work/report.jsonl"
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
data="$work/data/app.parchmint.desktop"
mkdir -p "$data" "$work/outside"
ln -s "$work/outside" "$data/up"
printf '{"theme": ' >"$data/damaged.json"
printf '[1, 2]' >"$data/array.json"
status=0
fail() { echo "FAIL $*" >&2; status=1; }
check() { python3 "$here/check_store_reports.py" "$@" "$PARCHMINT_E2E_REPORT" "$data" "$work/outside" || status=1; }
ended() { ! kill -0 "$pid" 2>/dev/null; }

# start <mode> <phase>: starts the program in that mode and waits until the page reports the phase.
start() {
  printf '{"mode": "%s", "folder": "%s"}' "$1" "$work/flood" >"$data/e2e-mode.json"
  : >"$PARCHMINT_E2E_REPORT"
  "$program" 2>>"$work/stderr" &
  pid=$!
  for _ in $(seq 1 600); do
    grep -qE "\"phase\":\"($2|error)\"" "$PARCHMINT_E2E_REPORT" && return 0
    ended && break
    sleep 0.1
  done
  fail "the page never reported $2 in mode $1"
}

# close_window: alt+F4 on the window, as a user closes it; the program must end with status 0.
close_window() {
  local window exit_status=0
  window="$(xdotool search --onlyvisible --name '^Parchmint$' | head -n1 || true)"
  [[ -n "$window" ]] && xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4 || true
  for _ in $(seq 1 300); do ended && break; sleep 0.1; done
  ended || { fail "the program still runs after the window was closed"; kill -9 "$pid"; }
  wait "$pid" || exit_status=$?
  pid=""
  [[ "$exit_status" == 0 ]] || { fail "the program ended with status $exit_status; its stderr:"; cat "$work/stderr" >&2; }
}

start first first
check before-close
close_window
check first

start second second
check second
close_window

# Each round kills the program at another moment of the sets; the next round's load reads the file.
for delay in 0.3 0.5 0.7 0.9 1.1; do
  start rapid rapid-started
  sleep "$delay"
  kill -9 "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
  check rapid
done
# rss <name>: the program's resident memory in KiB, recorded under that name.
rss() { awk -v name="$1" '/^VmRSS:/ { print name, $2 }' "/proc/$pid/status" >>"$work/rss"; }
wait_for() {
  for _ in $(seq 1 1200); do
    grep -qE "\"phase\":\"($1|error)\"" "$PARCHMINT_E2E_REPORT" && return 0
    ended && return 1
    sleep 0.1
  done
  return 1
}

export STORE_RSS_FILE="$work/rss"
if [[ "$(ldd "$program")" == *libasan* ]]; then export STORE_SANITIZED=1; fi
: >"$STORE_RSS_FILE"
start caps caps-base
sleep 0.7
rss base
wait_for caps-filled || fail "the page never filled its large store"
sleep 0.7
rss filled
wait_for caps || fail "the page never reported the caps"
rss after
check caps
close_window

mkdir -p "$work/flood"
printf 'held open' >"$work/flood/handle.txt"
start flood flood-waiting
# A drag on a busy desktop can get lost: drop again until the page has flooded.
for _ in 1 2 3; do
  drop_onto_main "$drag_source" "$work/flood"
  wait_for flooded && break
done
grep -q '"phase":"flooded"' "$PARCHMINT_E2E_REPORT" || fail "the page never flooded the dropped folder"
close_window
check flood
exit "$status"
