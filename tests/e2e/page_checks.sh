#!/usr/bin/env bash
# page_checks.sh <page-checks program>: runs the program over the fixture page (inside
# with_desktop.sh), waits for the page's reports, checks them and a screenshot, closes the
# window the way a user does and expects status 0.
set -euo pipefail
program="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
source "$here/fixture_run.sh"
start_fixture "$program"
wait_for_phase navigated
window="$(xdotool search --onlyvisible --name '^Parchmint$' | head -n1 || true)"
# The page reports before the compositor has necessarily drawn it: wait for its colour to show.
for _ in $(seq 1 100); do
  import -window root "$work/screen.png"
  [[ "$(convert "$work/screen.png" -crop 1x1+960+600 -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:)" == "20,120,200" ]] && break
  sleep 0.1
done
status=0
python3 "$here/check_page_report.py" "$PARCHMINT_E2E_REPORT" "$work/screen.png" || status=1
close_fixture "$window" || status=1
exit "$status"
