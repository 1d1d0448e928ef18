#!/usr/bin/env bash
# dialog_checks.sh <dialog-checks program> <drag source> gtk|portal: runs the program over the dialog
# fixture page (inside with_desktop.sh) and answers each dialog the page opens the way a user does,
# with keys: a typed path after Ctrl+L in the chooser, Escape to cancel, Return for the default
# button. The page reads what it opened and saves it through the save road; files are dragged in
# from another program, and the page must hear of the drop. Then the page's reports and the saved
# files are checked. The program is killed in a half-written save; after a restart, a save to the
# same place removes the leftover. Forty dialogs asked at once must stand over the window one at a
# time. Last the window is closed while the page keeps asking for dialogs, and status 0 is expected.
# The choosers must belong to the program itself (gtk) or to the desktop portal's backend (portal),
# and a chooser takes no answer forged by another peer on the bus.
set -euo pipefail
program="$1"
drag_source="$2"
chooser_owner="$3"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
work="$(cd "$work" && pwd -P)"
pid=""
source_pid=""
trap '[[ -n "$pid" ]] && kill "$pid" 2>/dev/null; [[ -n "$source_pid" ]] && kill "$source_pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/docs" "$work/multi" "$work/tree/deep" "$work/save" "$work/real" "$work/after-crash"
{ printf '%%PDF-1.7\n'; head -c 1500000 /dev/urandom; } >"$work/docs/a.pdf"
echo "%PDF-1.7 sibling" >"$work/docs/sibling.pdf"
echo "%PDF-1.7 one" >"$work/multi/one.pdf"
echo "%PDF-1.7 two" >"$work/multi/two.pdf"
echo "%PDF-1.7 target" >"$work/real/target.pdf"
echo "%PDF-1.7 dropped" >"$work/docs/dropped.pdf"
echo "%PDF-1.7 dropped target" >"$work/real/dropped-target.pdf"
ln -s "$work/real/target.pdf" "$work/save/link.pdf"
ln -s "$work/real/dropped-target.pdf" "$work/save/dropped-link.pdf"

export PARCHMINT_E2E_REPORT="$work/report.jsonl"
export HOME="$work" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
# A portal the bus starts on demand inherits the bus's environment, not ours.
dbus-update-activation-environment HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_CONFIG_HOME
"$program" 2>"$work/stderr" &
pid=$!

fail() {
  echo "FAIL $*" >&2
  echo "--- reports:" >&2
  cat "$PARCHMINT_E2E_REPORT" >&2 || true
  echo "--- stderr:" >&2
  cat "$work/stderr" >&2
  exit 1
}
wait_report() {
  for _ in $(seq 1 1200); do
    grep -qF "$1" "$PARCHMINT_E2E_REPORT" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended while waiting for $1"
    sleep 0.1
  done
  fail "the page never reported $1"
}
# Prints the id of the visible window of that title once there is one. A search walks every
# window, and one that closes meanwhile fails it: it is simply asked again.
find_window() {
  local window=""
  for _ in $(seq 1 300); do
    window="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)"
    [[ -n "$window" ]] && break
    sleep 0.1
  done
  [[ -n "$window" ]] || fail "no window \"$1\""
  echo "$window"
}
main_window=""
# The process that shows the file choosers.
chooser_pid() {
  if [[ "$chooser_owner" == portal ]]; then
    dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.impl.portal.desktop.gtk | awk '{print $2}'
  else
    echo "$pid"
  fi
}
# Waits for the page to open the dialog of that title, checks that it stands over the window
# "main" (and, for a file chooser, which process shows it), and gives it the keyboard.
dialog() {
  wait_report "\"waiting\":\"$1\""
  local window
  window="$(find_window "$2")"
  [[ -n "$main_window" ]] || main_window="$(find_window Parchmint)"
  local parent
  parent="$(xprop -id "$window" WM_TRANSIENT_FOR | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')"
  [[ -n "$parent" && $((parent)) == "$main_window" ]] || fail "the dialog \"$2\" does not stand over the window main"
  if [[ "${3:-}" == chooser ]]; then
    local shown_by
    shown_by="$(xprop -id "$window" _NET_WM_PID | sed -n 's/.* = \([0-9]*\)$/\1/p')"
    [[ -n "$shown_by" && "$shown_by" == "$(chooser_pid)" ]] || fail "the chooser \"$2\" is shown by process $shown_by, not by the $chooser_owner chooser's"
  fi
  xdotool windowactivate --sync "$window"
  # Keys go only once the chooser holds the focus.
  for _ in $(seq 1 100); do [[ "$(xdotool getactivewindow 2>/dev/null)" == "$((window))" ]] && break; sleep 0.1; done
  sleep 0.5
}
type_location() {
  xdotool key --clearmodifiers ctrl+l
  sleep 0.3
  xdotool type --delay 10 "$1"
  sleep 0.6
  # The location bar completes names inline; the completion goes before the path is taken.
  xdotool key Delete
  sleep 0.2
}

# forge_answer <token> <path>: another peer on the bus answers "picked <path>" at the object where
# the portal will answer the program's chooser call of that token, sent to each of the program's
# connections. The chooser must wait for the portal's own answer.
forge_answer() {
  local bus=(--session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus)
  local name sender
  for name in $(gdbus call "${bus[@]}" --method org.freedesktop.DBus.ListNames | grep -o "':[0-9.]*'" | tr -d "'"); do
    [[ "$(gdbus call "${bus[@]}" --method org.freedesktop.DBus.GetConnectionUnixProcessID "$name" 2>/dev/null)" == "(uint32 $pid,)" ]] || continue
    sender="${name#:}"
    gdbus emit --session --dest "$name" --object-path "/org/freedesktop/portal/desktop/request/${sender//./_}/$1" \
      --signal org.freedesktop.portal.Request.Response 'uint32 0' "{'uris': <['file://$2']>}" 2>/dev/null || true
  done
}

# save_as <path> [replace]: types the path into the name field; "replace" confirms GTK's question
# before a file is replaced.
save_as() {
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 10 "$1"
  sleep 0.3
  xdotool key Return
  if [[ "${2:-}" == replace ]]; then
    sleep 0.8
    xdotool key alt+r
  fi
}

dialog open-file "Open one" chooser
wait_report '"phase":"served"'  # answered while the chooser is open
type_location "$work/docs/a.pdf"
xdotool key Return

dialog open-cancel "Open cancel" chooser
if [[ "$chooser_owner" == portal ]]; then
  forge_answer parchmint2 "$work/docs/sibling.pdf"
  sleep 0.5
fi
xdotool key Escape

dialog open-multiple "Open several" chooser
type_location "$work/multi/"
xdotool key Return
sleep 0.8
xdotool key ctrl+a
sleep 0.3
xdotool key Return

dialog open-directory "Open folder" chooser
# The portal's chooser starts among the recent files, where no typed folder is taken, as this
# portal offers no starting folder for opening: Alt+Home goes to the home folder first.
xdotool key --clearmodifiers alt+Home
sleep 0.5
type_location "$work/tree"
xdotool key Return

dialog save "Save one" chooser
save_as "$work/save/out.pdf"

dialog save-link "Save over link" chooser
save_as "$work/save/link.pdf" replace

dialog save-cancel "Save cancel" chooser
xdotool key Escape

dialog message "Note"
xdotool key Return
dialog ask-yes "Ask yes"
xdotool key Return
dialog ask-no "Ask no"
xdotool key Escape
dialog confirm-ok "Confirm ok"
xdotool key Return
dialog confirm-cancel "Confirm cancel"
xdotool key Escape

# Forty dialogs asked at once, a chooser among them: each is answered as it comes up, and never
# does more than one of them stand over the window.
flood_windows() {
  { xdotool search --onlyvisible --name '^Flood$' 2>/dev/null || true
    xdotool search --onlyvisible --name '^Flood chooser$' 2>/dev/null || true; } | sort -u
}
wait_report '"waiting":"flood"'
flood_answered=0
for _ in $(seq 1 300); do
  grep -qF '"phase":"flood"' "$PARCHMINT_E2E_REPORT" && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended during the flood of dialogs"
  mapfile -t shown < <(flood_windows)
  (( ${#shown[@]} <= 1 )) || fail "${#shown[@]} dialogs of the flood stand over the window at once"
  if (( ${#shown[@]} == 1 )); then
    title="$(xdotool getwindowname "${shown[0]}" 2>/dev/null || true)"
    timeout 10 xdotool windowactivate --sync "${shown[0]}" 2>/dev/null || true
    for _ in $(seq 1 50); do [[ "$(xdotool getactivewindow 2>/dev/null)" == "${shown[0]}" ]] && break; sleep 0.1; done
    sleep 0.3
    if [[ "$title" == "Flood chooser" ]]; then xdotool key Escape; else xdotool key Return; fi
    for _ in $(seq 1 100); do flood_windows | grep -qx "${shown[0]}" || break; sleep 0.1; done
    flood_answered=$((flood_answered + 1))
  fi
  sleep 0.2
done
echo "the flood: $flood_answered dialogs answered one after another"

wait_report '"waiting":"drop"'
"$drag_source" "$work/docs/dropped.pdf" "$work/save/dropped-link.pdf" 2>>"$work/stderr" &
source_pid=$!
source_window="$(find_window "drag source")"
xdotool windowmove --sync "$source_window" 40 40
xdotool windowactivate --sync "$source_window"
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$source_window")"
x=$((X + WIDTH / 2))
y=$((Y + HEIGHT / 2))
xdotool mousemove --sync "$x" "$y" mousedown 1
# A drag starts after the pointer moved a few pixels with the button held, and travels by motion.
for step in $(seq 1 20); do
  xdotool mousemove --sync $((x + (960 - x) * step / 20)) $((y + (600 - y) * step / 20))
  sleep 0.05
done
sleep 0.5
xdotool mouseup 1
wait_report '"phase":"dropped"'
kill "$source_pid"
wait "$source_pid" 2>/dev/null || true
source_pid=""

wait_report '"phase":"done"'
dialog save-crash "Save crash" chooser
save_as "$work/save/crash.pdf"
wait_report '"step":"save-crash"'
status=0
python3 "$here/check_dialog_report.py" "$PARCHMINT_E2E_REPORT" "$work" first || status=1
# What the page wrote is on disk byte for byte; the picked link now is the saved file itself, and
# the file it pointed to is left as it was.
cmp "$work/docs/a.pdf" "$work/save/out.pdf" || fail "the saved file differs from what the page wrote"
[[ -f "$work/save/link.pdf" && ! -L "$work/save/link.pdf" ]] || fail "the save over the link left no file in its place"
cmp "$work/docs/a.pdf" "$work/save/link.pdf" || fail "the file saved over the link differs from what the page wrote"
echo "%PDF-1.7 target" | cmp - "$work/real/target.pdf" || fail "the save over the link changed the file it pointed to"
leftovers() { find "$work" -name '.*.parchmint-*.tmp' -printf '%P\n' | sort; }
[[ "$(leftovers)" == "save/.crash.pdf.parchmint-e2e-"*".tmp" ]] || fail "the temporaries are not just the half-written one: $(leftovers)"

kill -9 "$pid"
wait "$pid" 2>/dev/null || true
: >"$PARCHMINT_E2E_REPORT"
main_window=""
TMPDIR="$work/after-crash" "$program" 2>>"$work/stderr" &
pid=$!
dialog save-after-crash "Save after crash" chooser
save_as "$work/save/crash.pdf"
wait_report '"phase":"done"'
python3 "$here/check_dialog_report.py" "$PARCHMINT_E2E_REPORT" "$work" restarted || status=1
printf '%%PDF-1.7 after the crash\n' | cmp - "$work/save/crash.pdf" || fail "the save after the kill differs from what the page wrote"
[[ -z "$(leftovers)" ]] || fail "temporaries left after the save that followed the kill: $(leftovers)"

# The page asks for a message, a chooser and a question, each again once answered: they take
# turns over the window.
wait_report '"waiting":"again"'
dialog again Again
xdotool key Return
dialog again "Again chooser" chooser
xdotool key Escape
dialog again "Again ask"
xdotool key Return
dialog again Again
# Closed under a dialog of the program that holds the input: GTK's chooser, or with the portal's
# chooser shown by another process, the message.
if [[ "$chooser_owner" == gtk ]]; then
  xdotool key Return
  dialog again "Again chooser" chooser
fi
# Alt+F4 on the window itself, with the focus put there past the window manager, which would hand
# it to the dialog.
xdotool windowfocus --sync "$main_window"
sleep 0.2
closed_at=$(date +%s%N)
xdotool key --clearmodifiers alt+F4
ended() { ! kill -0 "$pid" 2>/dev/null; }
for _ in $(seq 1 50); do ended && break; sleep 0.1; done
ended || fail "the program still runs 5 s after its window was closed under a dialog"
echo "the program ended $(( ($(date +%s%N) - closed_at) / 1000000 )) ms after its window was closed under a dialog"
exit_status=0
wait "$pid" || exit_status=$?
pid=""
[[ "$exit_status" == 0 ]] || fail "the program ended with status $exit_status after the window closed"
exit "$status"
