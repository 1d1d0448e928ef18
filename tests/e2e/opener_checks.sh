#!/usr/bin/env bash
# opener_checks.sh <page-checks program over the opener fixture> <file manager recorder>: inside
# with_desktop.sh, against a default handler registered in temporary XDG directories (a desktop
# file whose program records its arguments), runs the page's opener, deep-link and asset checks,
# then clicks the page's links with the buttons and keys of each case, reveals a file once a file
# manager answers on the bus, and checks what the desktop was asked to open and show.
set -euo pipefail
program="$1"
file_manager="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
report="$work/report.jsonl"
opened="$work/opened"
shown="$work/shown"

mkdir -p "$work/home/docs" "$work/tmp" "$work/outside" "$work/data/applications" "$work/config" "$work/cache"
printf '%%PDF-1.4\n%%%%EOF\n' >"$work/home/docs/report.pdf"
echo notes >"$work/tmp/notes.txt"
printf '%%PDF-1.4\n%%%%EOF\n' >"$work/outside/secret.pdf"
ln -s "$work/outside" "$work/home/link-out"
cat >"$work/record.sh" <<RECORD
#!/bin/sh
for argument in "\$@"; do printf '%s\n' "\$argument" >>"$opened"; done
RECORD
chmod +x "$work/record.sh"
types="x-scheme-handler/http x-scheme-handler/https x-scheme-handler/mailto x-scheme-handler/tel inode/directory application/pdf text/plain"
cat >"$work/data/applications/parchmint-e2e-recorder.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Recorder
Exec=$work/record.sh %U
MimeType=$(printf '%s;' $types)
NoDisplay=true
DESKTOP
{
  echo "[Default Applications]"
  for type in $types; do echo "$type=parchmint-e2e-recorder.desktop"; done
} >"$work/config/mimeapps.list"

export HOME="$work/home" TMPDIR="$work/tmp" XDG_DATA_HOME="$work/data" XDG_DATA_DIRS="/usr/share"
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" PARCHMINT_E2E_REPORT="$report"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
"$program" "parchmint://e2e/start" 2>"$work/stderr" &
pid=$!
source "$here/script_helpers.sh"
reported() { grep -qE "\"phase\":\"($1|error)\"" "$report" 2>/dev/null; }
wait_until 600 reported links || fail "the page never reported its links"
window="$(xdotool search --onlyvisible --name '^Parchmint$' | head -n1 || true)"
[[ -n "$window" ]] || fail "no visible window titled Parchmint"

if [[ -n "$window" ]] && ! grep -q '"phase":"error"' "$report"; then
  # The middle of each link in the page, as the page reported it: "<id> <x> <y>" per line.
  declare -A targets
  while read -r id x y; do targets[$id]="$x $y"; done < <(python3 -c "
import json, sys
for line in open(sys.argv[1]):
    entry = json.loads(line)
    if entry.get('phase') == 'links':
        for name, (x, y) in entry['targets'].items(): print(name, x, y)" "$report")
  # click <link> <button> [key]: the press goes through the X server as a user's would.
  click() {
    local x y
    read -r x y <<<"${targets[$1]}"
    xdotool mousemove --window "$window" "$x" "$y"
    if [[ -n "${3:-}" ]]; then xdotool keydown "$3" click "$2" keyup "$3"; else xdotool click "$2"; fi
    sleep 0.2
  }
  click blank-https 1
  click blank-mailto 1
  click ctrl-https 1 ctrl
  click shift-https 1 shift
  click alt-blank 1 alt
  click middle-blank 2
  click file-blank 1
  click file-ctrl 1 ctrl
  click no-href 1
  click plain-https 1
  click inner-blank 1
  click shadow-blank 1
  "$file_manager" "$shown" &
  file_manager_pid=$!
  file_manager_ready() { grep -qx ready "$shown" 2>/dev/null; }
  wait_until 100 file_manager_ready || fail "the file manager never took its name on the bus"
  click finish 1
  wait_until 100 reported clicks || fail "the page never reported its clicks"
fi
# Twelve launches are expected; a moment more shows one that should not have happened.
expected_launches() { [[ "$(wc -l <"$opened" 2>/dev/null || echo 0)" -ge 12 ]]; }
wait_until 100 expected_launches || true
sleep 1
python3 "$here/check_opener_report.py" "$report" "$opened" "$shown" "$work" "$here/opener_fixture" || status=1
[[ -n "${file_manager_pid:-}" ]] && kill "$file_manager_pid"

if [[ -n "$window" ]]; then xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4 || true; fi
ended() { ! kill -0 "$pid" 2>/dev/null; }
wait_until 300 ended || { fail "the program still runs after the window was closed"; kill "$pid"; }
exit_status=0
wait "$pid" || exit_status=$?
if [[ "$exit_status" != 0 ]]; then
  fail "the program ended with status $exit_status; its stderr:"
  cat "$work/stderr" >&2
fi
exit "$status"
