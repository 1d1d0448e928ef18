#!/usr/bin/env bash
# race_checks.sh <race-checks program> <drag source program> <folder swapper program>: runs the
# program over the race fixture page (inside with_desktop.sh). A second program drags the folder
# "arena" onto the window; a third swaps "arena/swap" with a link to a folder outside while the
# page reads, writes and saves through it. Then the page tries the read, mode and handle caps
# while this script reads the host's memory between the steps. Last the window is closed.
set -euo pipefail
program="$1"
drag_source="$2"
swapper="$3"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
pid=""
swapper_pid=""
trap '[[ -n "$swapper_pid" ]] && kill "$swapper_pid" 2>/dev/null; [[ -n "$pid" ]] && kill -9 "$pid" 2>/dev/null; wait; rm -rf "$work"' EXIT
source "$here/script_helpers.sh"
export PARCHMINT_E2E_REPORT="$work/report.jsonl"
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
temp="$work/tmp"
export TMPDIR="$temp"
arena="$temp/arena"
mkdir -p "$arena/swap" "$temp/outside"
printf 'inside' >"$arena/swap/f.txt"
printf 'outside' >"$temp/outside/f.txt"
printf 'outside' >"$temp/outside/only-outside.txt"
printf 'inside' >"$arena/swap/t.txt"
printf 'outside' >"$temp/outside/t.txt"
ln -s "$temp/outside" "$arena/decoy"
printf 'x' >"$arena/f.txt"
truncate -s 100G "$arena/sparse.bin"
truncate -s 2G "$arena/sparse-lines.bin"
head -c $((32 << 20)) /dev/zero >"$arena/nul.txt"
reported() { grep -qE "\"phase\":\"($1|error)\"" "$PARCHMINT_E2E_REPORT" 2>/dev/null; }
main_window() { xdotool search --sync --onlyvisible --name '^Parchmint$' | head -n1; }
# kB of the host's resident set now, and at its peak since the last reset.
rss() { awk '/^VmRSS/ {print $2}' "/proc/$pid/status"; }
peak() { awk '/^VmHWM/ {print $2}' "/proc/$pid/status"; }
# Settles the host's memory, then notes it, and starts a new peak.
note_before() { sleep 1; before="$(rss)"; echo 5 >"/proc/$pid/clear_refs"; }
note_after() { sleep 1; echo "{\"phase\":\"$1\",\"what\":\"$2\",\"before\":$before,\"peak\":$(peak),\"after\":$(rss)}" >>"$PARCHMINT_E2E_REPORT"; }

: >"$PARCHMINT_E2E_REPORT"
"$program" 2>>"$work/stderr" &
pid=$!
main_window >/dev/null
for _ in 1 2 3; do
  drop_onto_main "$drag_source" "$arena"
  wait_until 150 reported dropped && break
done
reported dropped || fail "the page never saw the dropped folder"

"$swapper" "$arena/swap" "$arena/decoy" >"$work/swaps" &
swapper_pid=$!
touch "$arena/go-race"
wait_until 3000 reported race || fail "the page never finished the race"
kill "$swapper_pid"
wait "$swapper_pid" || fail "the swapper failed"
swapper_pid=""
echo "{\"phase\":\"swaps\",\"count\":$(cat "$work/swaps"),\"outside\":\"$(cd "$temp/outside" && ls -A | paste -sd' ')\",\"outsideContent\":\"$(cat "$temp/outside/f.txt" "$temp/outside/t.txt")\"}" >>"$PARCHMINT_E2E_REPORT"

wait_until 1200 reported caps-ready || fail "the page never tried the caps"
note_before
touch "$arena/go-text"
wait_until 1200 reported text-read || fail "the page never read the text"
note_after memory-text "read_text_file of 32 MiB of NUL bytes"
note_before
touch "$arena/go-lines"
wait_until 1200 reported lines-read || fail "the page never read the lines"
note_after memory-lines "read_text_file_lines of 32 MiB of NUL bytes"
touch "$arena/go-handles"
wait_until 1200 reported closed || fail "the page never flooded the handles"
echo "{\"phase\":\"modes\",\"setuid\":\"$(stat -c %a "$arena/setuid" 2>/dev/null)\",\"sticky\":\"$(stat -c %a "$arena/sticky" 2>/dev/null)\"}" >>"$PARCHMINT_E2E_REPORT"

# A key press on a loaded desktop can get lost: close again until the program has ended.
for _ in 1 2 3 4 5; do
  window="$(xdotool search --onlyvisible --name "^Parchmint$" 2>/dev/null | head -n1)"
  [[ -n "$window" ]] && { xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4 2>/dev/null || true; }
  wait_until 60 bash -c "! kill -0 $pid 2>/dev/null" && break
done
kill -0 "$pid" 2>/dev/null && { fail "the program still runs after the window was closed"; kill "$pid"; }
exit_status=0
wait "$pid" || exit_status=$?
pid=""
[[ "$exit_status" == 0 ]] || fail "the program ended with status $exit_status after the window closed"
# The sanitizer's allocator holds freed memory in its quarantine: there the figures only show.
sanitized=no
[[ "$(ldd "$program" 2>/dev/null)" == *libasan* ]] && sanitized=yes
python3 "$here/check_race_report.py" "$PARCHMINT_E2E_REPORT" "$arena" "$sanitized" || status=1
[[ "$status" == 0 ]] || { echo "the program's stderr:" >&2; cat "$work/stderr" >&2; }
exit "$status"
