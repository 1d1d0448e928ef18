#!/usr/bin/env bash
# product_checks.sh <parchmint>: the product as a user starts it, inside with_desktop.sh. On the
# session bus a second launch hands its link to the first and ends silently with status 0. With
# the bus address unset, or set to something that does not parse, every launch runs as an
# instance of its own: its window shows and closing it ends the process with status 0.
set -euo pipefail
program="$(realpath "$1")"
source "$(dirname "${BASH_SOURCE[0]}")/../helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/close_window.sh"
windows() { xdotool search --onlyvisible --name '^Parchmint$' 2>/dev/null | sort || true; }
has_windows() { [[ "$(windows | wc -l)" -ge "$1" ]]; }
# close_and_expect_zero <what> <pid> <window>: closes the window as a user does.
close_and_expect_zero() {
  local what="$1" pid="$2" window="$3" code=0
  close_window "$pid" "$window" || { fail "$what still runs after its window was closed"; kill "$pid"; }
  wait "$pid" || code=$?
  [[ "$code" == 0 ]] || fail "$what ended with status $code"
}

# Two real processes on the session bus.
"$program" >"$work/first.out" 2>"$work/first.err" &
first=$!
pids+=("$first")
wait_until 300 has_windows 1 || { fail "the first instance shows no window"; exit 1; }
window="$(windows)"
xprop -root -spy _NET_CLIENT_LIST >"$work/clients.log" &
pids+=("$!")
(cd / && exec -a parchmint "$program" "parchmint://open?file=%2Fhome%2Fu%2Fa.pdf") >"$work/second.out" 2>"$work/second.err" &
second=$!
wait_until 600 gone "$second" || { fail "the second launch still runs after 60 s"; kill "$second"; }
code=0
wait "$second" || code=$?
[[ "$code" == 0 ]] || fail "the second launch ended with status $code"
[[ ! -s "$work/second.out" && ! -s "$work/second.err" ]] || fail "the second launch printed: $(cat "$work/second.out" "$work/second.err")"
expected=$'\U1F504 Single instance: Second launch detected\n   Args: ["parchmint", "parchmint://open?file=%2Fhome%2Fu%2Fa.pdf"]\n'
expected+=$'   CWD: "/"\n   \u2705 Found deep link in args: parchmint://open?file=%2Fhome%2Fu%2Fa.pdf\n'
read_first() { [[ "$(cat "$work/first.out")" == "${expected%$'\n'}" ]]; }
wait_until 50 read_first || fail "the first instance printed: $(cat -A "$work/first.out")"
[[ "$(windows)" == "$window" ]] || fail "windows after the hand-over: $(windows | paste -sd' ')"
[[ "$(sort -u "$work/clients.log" | wc -l)" == 1 ]] || fail "a window came and went: $(cat "$work/clients.log")"
close_and_expect_zero "the first instance" "$first" "$window"

# No usable bus: two launches with an address that does not parse are two instances, each with
# its window; and one with no address at all (nor a runtime directory to find a bus in) starts.
DBUS_SESSION_BUS_ADDRESS=garbage "$program" >/dev/null 2>&1 &
one=$!
pids+=("$one")
wait_until 300 has_windows 1 || fail "with a garbage bus address no window shows"
window_one="$(windows | head -n1)"
DBUS_SESSION_BUS_ADDRESS=garbage "$program" >/dev/null 2>&1 &
two=$!
pids+=("$two")
wait_until 300 has_windows 2 || fail "a second launch with a garbage bus address shows no window of its own"
window_two="$(windows | grep -vx "$window_one" | head -n1 || true)"
gone "$two" && fail "the second launch with a garbage bus address ended"
[[ -n "$window_two" ]] && close_and_expect_zero "the second garbage-address instance" "$two" "$window_two"
close_and_expect_zero "the first garbage-address instance" "$one" "$window_one"

mkdir -m 700 "$work/runtime"
env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$work/runtime" "$program" >/dev/null 2>&1 &
alone=$!
pids+=("$alone")
wait_until 300 has_windows 1 || fail "without a bus address no window shows"
[[ "$(windows | wc -l)" == 1 ]] && close_and_expect_zero "the instance without a bus address" "$alone" "$(windows)"
exit "$status"
