#!/usr/bin/env bash
# fs_checks.sh <fs-checks program>: runs the program over the fs fixture page (inside
# with_desktop.sh) with a folder in its temporary directory holding one file, waits for the
# page's report, checks it and that the folder is exactly as it was, then closes the window.
set -euo pipefail
program="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
source "$here/fixture_run.sh"
mkdir -p "$work/tmp/attacked"
printf 'secret' >"$work/tmp/attacked/secret.txt"
export TMPDIR="$work/tmp"
start_fixture "$program"
wait_for_phase fs
status=0
python3 "$here/check_fs_report.py" "$PARCHMINT_E2E_REPORT" "$work/tmp/attacked" || status=1
close_fixture "$(xdotool search --onlyvisible --name '^Parchmint$' | head -n1 || true)" || status=1
exit "$status"
