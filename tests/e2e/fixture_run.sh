# Sourced by the fixture checks: starts a fixture program on the desktop of with_desktop.sh with
# a report file and XDG directories of its own, waits for the page's report, and closes the
# window the way a user does. Expects $work to be a fresh directory.

# start_fixture <program>: sets $pid; the program's stderr goes to $work/stderr.
start_fixture() {
  export PARCHMINT_E2E_REPORT="$work/report.jsonl"
  export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
  "$1" 2>"$work/stderr" &
  pid=$!
}

# wait_for_phase <phase regex> [tenths of a second, 600 by default]: until the page reports that
# phase or an error, or the program ends (then its stderr is shown).
wait_for_phase() {
  for _ in $(seq 1 "${2:-600}"); do
    grep -qE "\"phase\":\"($1|error)\"" "$PARCHMINT_E2E_REPORT" 2>/dev/null && break
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "the program ended while the page was to report $1; its stderr:" >&2
      cat "$work/stderr" >&2
      break
    fi
    sleep 0.1
  done
}

# close_fixture <window id or "">: closes the window, expects the program to end with status 0.
# A close that does not end the process fails here rather than at the test's time limit.
close_fixture() {
  if [[ -n "$1" ]]; then
    xdotool windowactivate --sync "$1" key --clearmodifiers alt+F4 || true
  fi
  for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  local closed=0
  if kill -0 "$pid" 2>/dev/null; then
    echo "FAIL the program still runs after the window was closed" >&2
    kill "$pid"
    closed=1
  fi
  local exit_status=0
  wait "$pid" || exit_status=$?
  if [[ "$exit_status" != 0 ]]; then
    echo "the program ended with status $exit_status after the window closed; its stderr:" >&2
    cat "$work/stderr" >&2
    closed=1
  fi
  return "$closed"
}
