#!/usr/bin/env bash
# window_checks.sh <parchmint>: the product as a user starts it (inside with_desktop.sh): the
# window "main" shows the start page maximised, keeps its least size 800 by 600 once restored,
# and closing it runs the exit handling of the six plugins in their order, then ends the process
# with status 0.
set -euo pipefail
program="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
# The shell logs each plugin's start and the end of its exit handling as debug messages, which
# GLib writes to standard output.
G_MESSAGES_DEBUG=all "$program" >"$work/log" 2>"$work/stderr" &
pid=$!
source "$(dirname "${BASH_SOURCE[0]}")/script_helpers.sh"
plugins=(deep-link fs dialog store opener single-instance)
# plugin_lines <started|exited>: the log's lines of that kind for the six plugins, in log order.
plugin_lines() {
  local names; names="$(IFS='|'; echo "${plugins[*]}")"
  grep -oE "$1 plugin ($names)\$" "$work/log" | cut -d' ' -f3 | paste -sd' ' || true
}
maximised() { local state; state="$(xprop -id "$window" _NET_WM_STATE)"; [[ "$state" == *_NET_WM_STATE_MAXIMIZED_VERT* && "$state" == *_NET_WM_STATE_MAXIMIZED_HORZ* ]]; }
restored() { ! xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_VERT; }
page_painted() {
  import -window root "$work/screen.png"
  spread="$(convert "$work/screen.png" -crop 1920x1000+0+40 -colorspace gray -format '%[fx:standard_deviation]' info:)"
  python3 -c "import sys; sys.exit(0 if float('$spread') > 0.005 else 1)"
}
window=""
for _ in $(seq 1 300); do
  window="$(xdotool search --onlyvisible --name '^Parchmint$' 2>/dev/null | head -n1 || true)"
  [[ -n "$window" ]] && break
  sleep 0.1
done
[[ -n "$window" ]] || { echo "FAIL no visible window titled Parchmint" >&2; kill "$pid"; exit 1; }
wait_until 100 maximised || fail "not maximised: $(xprop -id "$window" _NET_WM_STATE)"
[[ "$(plugin_lines started)" == "${plugins[*]}" ]] || fail "plugins started as: $(plugin_lines started)"
[[ -z "$(plugin_lines exited)" ]] || fail "exit handling ran while the window is open: $(plugin_lines exited)"
xprop -id "$window" WM_NORMAL_HINTS | grep -q "minimum size: 800 by 600" || fail "least size is not 800 by 600"

# The start page paints text on its background: the screenshot of the window is not one colour.
wait_until 100 page_painted || fail "the screenshot shows no page (spread $spread)"
[[ -n "${PARCHMINT_SCREENSHOT:-}" ]] && cp "$work/screen.png" "$PARCHMINT_SCREENSHOT"

# Restore with a double click on the title bar (openbox's own binding), then try to shrink it.
xdotool mousemove 960 6 click --repeat 2 --delay 80 1
wait_until 50 restored || fail "still maximised after restoring: $(xprop -id "$window" _NET_WM_STATE)"
size() { xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
before="$(size)"
xdotool windowsize "$window" 400 300
# The window manager answers the request with the size it allows; wait for that answer.
resized() { [[ "$(size)" != "$before" ]]; }
wait_until 50 resized || fail "the window manager left the size at $before"
IFS=x read -r width height <<<"$(size)"
(( width >= 800 && height >= 600 )) || fail "restored window shrank to ${width}x${height}"

xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4 || true
# A close that does not end the process fails here rather than at the test's time limit.
ended() { ! kill -0 "$pid" 2>/dev/null; }
wait_until 300 ended || { fail "the program still runs after the window was closed"; kill "$pid"; }
exit_status=0
wait "$pid" || exit_status=$?
[[ "$exit_status" == 0 ]] || { fail "ended with status $exit_status"; cat "$work/stderr" >&2; }
[[ "$(plugin_lines exited)" == "${plugins[*]}" ]] || fail "exit handling ran for: $(plugin_lines exited)"
exit "$status"
