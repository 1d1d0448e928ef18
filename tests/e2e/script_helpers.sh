# Sourced by the end-to-end scripts: fail <text> marks the run failed; wait_until <tries of 0.1 s>
# <command...> waits for the desktop, which answers at its own pace, more slowly under load.
status=0
fail() { echo "FAIL $*" >&2; status=1; }
wait_until() {
  local tries="$1"; shift
  for _ in $(seq 1 "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}

# drop_onto_main <drag source program> <path>: a second program drags the path onto the window
# "main" with the main button, in small steps as a hand moves.
drop_onto_main() {
  "$1" "$2" &
  local source_pid=$!
  local source target
  source="$(xdotool search --sync --onlyvisible --name '^drag source$' | head -n1)"
  target="$(xdotool search --sync --onlyvisible --name '^Parchmint$' | head -n1)"
  xdotool windowmove --sync "$target" 0 0
  xdotool windowmove --sync "$source" 1500 100
  sleep 0.5
  xdotool mousemove --sync 1600 200 mousedown 1
  sleep 0.2
  for x in 1595 1590 1580 1540 1400 1200 1000 800 600 450; do
    xdotool mousemove --sync "$x" 300
    sleep 0.05
  done
  sleep 0.5
  xdotool mouseup 1
  sleep 0.5
  kill "$source_pid"
  wait "$source_pid" 2>/dev/null || true
}
