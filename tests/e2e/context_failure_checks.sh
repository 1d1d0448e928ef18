#!/usr/bin/env bash
# context_failure_checks.sh <context-failure program> <product> <preload list refusing the
# context thread>: inside with_desktop.sh, runs the real start-up over a context whose version,
# then whose development-server address, does not parse; then the product while the system
# refuses its context thread; then the product without a display. Each run must end with status
# 101 and exactly its report on standard error (for a failed build, the failed thread's report
# followed by the line on the failed context), with no plugin started, nothing logged, and no
# window created on the display meanwhile.
set -euo pipefail
program="$1"
product="$2"
refuse_context_thread="$3"
work="$(mktemp -d)"
xev_pid=""
trap '[[ -n "$xev_pid" ]] && kill "$xev_pid" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
source "$(dirname "${BASH_SOURCE[0]}")/script_helpers.sh"

# Every top-level window anyone creates shows on the root window as a CreateNotify. A property
# set on the root before and after each run marks where the run's events begin and end in the log.
xev -root -event substructure -event property >"$work/events" 2>/dev/null &
xev_pid=$!
# xev prints nothing when it starts listening: set a property until it reports one.
ready() {
  xprop -root -f _PARCHMINT_TEST_READY 8s -set _PARCHMINT_TEST_READY 1
  grep -q "(_PARCHMINT_TEST_READY)" "$work/events"
}
wait_until 100 ready || { echo "FAIL the root window's events are not observed" >&2; exit 1; }
marks=0
mark() {
  marks=$((marks + 1))
  xprop -root -f _PARCHMINT_TEST_MARK 8s -set _PARCHMINT_TEST_MARK "$marks"
  wait_until 100 eval '(( $(grep -c "(_PARCHMINT_TEST_MARK)" "$work/events") >= marks ))' ||
    { echo "FAIL the mark on the root window is not observed" >&2; exit 1; }
}
mark

declare -A reports=(
  [version]="version: invalid leading zero in patch version number at byte 4"
  [dev-url]="development-server address: "
)
# check_run <case> <command...>: runs the command to its end and checks what is common to every
# failed start; its standard error is left in $work/stderr.
check_run() {
  local name="$1"; shift
  # The shell logs each plugin's start as a debug message, which GLib writes to standard output.
  G_MESSAGES_DEBUG=all "$@" >"$work/stdout" 2>"$work/stderr" &
  pid=$!
  ended() { ! kill -0 "$pid" 2>/dev/null; }
  wait_until 300 ended || { fail "$name: still running"; kill "$pid"; }
  run_status=0
  wait "$pid" || run_status=$?
  mark
  [[ "$run_status" == 101 ]] || fail "$name: ended with status $run_status, wanted 101"
  grep -q "started plugin" "$work/stdout" "$work/stderr" && fail "$name: a plugin started"
  [[ -s "$work/stdout" ]] && { fail "$name: something of the application ran:"; cat "$work/stdout" >&2; }
  # The events between the last two marks are the run's own.
  awk -v from="$((marks - 1))" -v to="$marks" '
    /\(_PARCHMINT_TEST_MARK\)/ { seen++; next }
    seen >= from && seen < to && /^(CreateNotify|MapNotify)/ { print }' "$work/events" >"$work/windows"
  [[ -s "$work/windows" ]] && fail "$name: a window was created: $(head -n1 "$work/windows")"
  return 0
}
for broken in version dev-url; do
  check_run "$broken" "$program" "$broken"
  mapfile -t lines <"$work/stderr"
  expected_first="thread 'gen-context' failed: unexpected error result: ${reports[$broken]}"
  if (( ${#lines[@]} != 2 )) || [[ "${lines[0]}" != "$expected_first"* ||
        "${lines[0]}" != *context_failure_main.cpp:[0-9]*:[0-9]* ||
        "${lines[1]}" != "the generated application context failed during its creation" ]]; then
    fail "$broken: standard error is not the thread's report and the context line:"
    cat "$work/stderr" >&2
  fi
done

# only_line <case> <text>: standard error of the last run is exactly that one line.
only_line() {
  if [[ "$(cat "$work/stderr"; echo .)" != "$2"$'\n.' ]]; then
    fail "$1: standard error is not \"$2\" alone:"
    cat "$work/stderr" >&2
  fi
}
check_run "no context thread" env LD_PRELOAD="$refuse_context_thread" "$product"
only_line "no context thread" \
  "failed to start the context thread: unable to create thread with 8MiB stack: Resource temporarily unavailable"
check_run "no display" env -u DISPLAY -u WAYLAND_DISPLAY "$product"
only_line "no display" "error while running the application: cannot open the display"
exit "$status"
