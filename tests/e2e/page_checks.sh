#!/usr/bin/env bash
# page_checks.sh <page-checks program>: runs the program over the fixture page (inside
# with_desktop.sh), waits for the page's reports, checks them and a screenshot, closes the
# window the way a user does and expects status 0.
set -euo pipefail
program="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export PARCHMINT_E2E_REPORT="$work/report.jsonl"
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
"$program" 2>"$work/stderr" &
pid=$!
for _ in $(seq 1 600); do
  grep -qE '"phase":"(navigated|error)"' "$PARCHMINT_E2E_REPORT" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
window="$(xdotool search --onlyvisible --name '^Parchmint$' | head -n1 || true)"
# The page reports before the compositor has necessarily drawn it: wait for its colour to show.
for _ in $(seq 1 100); do
  import -window root "$work/screen.png"
  [[ "$(convert "$work/screen.png" -crop 1x1+960+600 -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:)" == "20,120,200" ]] && break
  sleep 0.1
done
status=0
python3 "$here/check_page_report.py" "$PARCHMINT_E2E_REPORT" "$work/screen.png" || status=1
if [[ -n "$window" ]]; then
  xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4 || true
fi
# A close that does not end the process fails here rather than at the test's time limit.
ended() { ! kill -0 "$pid" 2>/dev/null; }
for _ in $(seq 1 300); do ended && break; sleep 0.1; done
ended || { echo "FAIL the program still runs after the window was closed" >&2; kill "$pid"; }
exit_status=0
wait "$pid" || exit_status=$?
if [[ "$exit_status" != 0 ]]; then
  echo "the program ended with status $exit_status after the window closed; its stderr:" >&2
  cat "$work/stderr" >&2
  status=1
fi
exit "$status"
