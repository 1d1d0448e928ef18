# Sourced by the second-launch scripts after helpers.sh. close_window <pid> <window>: closes the
# window as a user does, with Alt+F4 once it is shown and active. A loaded desktop may lose the
# key, so it is pressed again every 2 s until the process is gone, for 30 s at most. On success
# $close_ms holds the time from the last press to the process's end.
close_window() {
  local pid="$1" window="$2" pressed="" presses=0
  for _ in $(seq 1 15); do
    if ! gone "$pid" && xwininfo -id "$window" 2>/dev/null | grep -q 'Map State: IsViewable' &&
       timeout 5 xdotool windowactivate --sync "$window" 2>/dev/null &&
       [[ "$(xdotool getactivewindow 2>/dev/null)" == "$window" ]]; then
      pressed="$(date +%s%N)"
      presses=$((presses + 1))
      xdotool key --clearmodifiers alt+F4 || true
    fi
    for _ in $(seq 1 100); do
      gone "$pid" && break 2
      sleep 0.02
    done
  done
  (( presses > 1 )) && echo "Alt+F4 was pressed $presses times before the window closed"
  gone "$pid" || return 1
  close_ms=$(( ($(date +%s%N) - ${pressed:-$(date +%s%N)}) / 1000000 ))
}
