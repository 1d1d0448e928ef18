#!/usr/bin/env bash
# fs_checks.sh <fs-checks program> <drag source program>: runs the program over the fs fixture
# page (inside with_desktop.sh). With nothing in the scope, the page's attacks on a folder of its
# temporary directory are all refused. Then a second program drags the folder "road" onto the
# window, and the page reads files from it, 64 of them at once, and saves a PDF through the save road. The program is
# killed while a second save is half written; after a restart and a new drop, prepare removes the
# leftover. Last the window is closed the way a user does.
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
temp="$work/tmp"
export TMPDIR="$temp"
mkdir -p "$temp/attacked" "$temp/road"
# Every user directory of the session set, so that each base directory of the page resolves.
mkdir -p "$work/config"
for kind in DESKTOP DOWNLOAD TEMPLATES PUBLICSHARE DOCUMENTS MUSIC PICTURES VIDEOS; do
  printf 'XDG_%s_DIR="%s"\n' "$kind" "$work/user/$kind"
done >"$work/config/user-dirs.dirs"
printf 'secret' >"$temp/attacked/secret.txt"
{ printf '%%PDF-1.7\n'; head -c 3000000 /dev/urandom; } >"$temp/road/input.pdf"
# Files of mixed lengths from 0 B to 64 MiB, named "<seed>-<length>.bin", for the page to read all
# at once: byte i of each is (i * 31 + (i >> 11) + seed) & 255, so the page checks every byte.
python3 - "$temp/road/many" <<'EOF'
import os
import sys

folder = sys.argv[1]
os.mkdir(folder)
# Within each block of 2048 bytes, i >> 11 is fixed and i * 31 repeats every 256 bytes.
blocks = [bytes((j * 31 + shift) & 255 for j in range(2048)) for shift in range(256)]
for seed in range(64):
    length = 0 if seed == 0 else round(2 ** (26 * (seed - 1) / 62))
    data = b"".join(blocks[(block + seed) & 255] for block in range(length // 2048 + 1))[:length]
    with open(os.path.join(folder, f"{seed}-{length}.bin"), "wb") as file:
        file.write(data)
EOF
printf 'first\r\nzweite Zeile \xc3\xa4\n\nlast' >"$temp/road/notes.txt"
check() { python3 "$here/check_fs_report.py" "$PARCHMINT_E2E_REPORT" "$temp" "$1" || status=1; }
reported() { grep -qE "\"phase\":\"($1|error)\"" "$PARCHMINT_E2E_REPORT" 2>/dev/null; }
running() { kill -0 "$pid" 2>/dev/null; }
main_window() { xdotool search --sync --onlyvisible --name '^Parchmint$' | head -n1; }

# start: a fresh report, the program, and the page's checks with an empty scope.
start() {
  : >"$PARCHMINT_E2E_REPORT"
  "$program" 2>>"$work/stderr" &
  pid=$!
  wait_until 600 reported fs || fail "the page never reported its checks with an empty scope"
}

# A drag on a busy desktop can get lost: drop again until the page reports the phase.
drop_road_until() {
  for _ in 1 2 3; do
    drop_onto_main "$drag_source" "$temp/road"
    wait_until 1500 reported "$1" && return 0
    running || break
  done
  fail "the page never reported $1 after the drop"
}

start
check fs
drop_road_until road
check road
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
[[ -e "$temp/road/.out.pdf.parchmint-crashed.tmp" ]] || fail "the killed run left no temporary"

start
drop_road_until recovered
check recovered
xdotool windowactivate --sync "$(main_window)" key --clearmodifiers alt+F4 || true
wait_until 300 bash -c "! kill -0 $pid 2>/dev/null" || { fail "the program still runs after the window was closed"; kill "$pid"; }
exit_status=0
wait "$pid" || exit_status=$?
pid=""
if [[ "$exit_status" != 0 ]]; then
  fail "the program ended with status $exit_status after the window closed"
fi
[[ "$status" == 0 ]] || { echo "the program's stderr:" >&2; cat "$work/stderr" >&2; }
exit "$status"
