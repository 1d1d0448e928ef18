#!/usr/bin/env bash
# handover_checks.sh <page-checks program> <peer>: inside with_desktop.sh, the first instance runs over
# the fixture page while later launches of the same program hand over to it: a table of argument
# lists one by one, then 50 at once. Every later launch must end with status 0, print nothing and
# open no window; the first prints the expected bytes, its page sees each link in order, and its
# window keeps its place, size, stacking and focus. A local peer's calls over the hand-over's
# bounds are refused and leave no memory behind. Last, first instances whose standard output
# nobody reads, having gone away or holding the pipe open for good, still serve hand-overs.
set -euo pipefail
program="$(realpath "$1")"
peer="$(realpath "$2")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../helpers.sh"
source "$here/close_window.sh"
export PARCHMINT_E2E_REPORT="$work/report.jsonl"
links_seen() { grep -c '"phase":"deep-link"' "$PARCHMINT_E2E_REPORT" 2>/dev/null || true; }

"$program" >"$work/first.out" 2>"$work/first.err" &
first=$!
pids+=("$first")
page_ready() { grep -q '"phase":"navigated"' "$PARCHMINT_E2E_REPORT" 2>/dev/null; }
wait_until 900 page_ready || { fail "the first instance's page never got ready"; exit 1; }
window="$(xdotool search --onlyvisible --name '^Parchmint$' | head -n1)"
bus_name=org.app_parchmint_desktop.SingleInstance
owner="$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
  --method org.freedesktop.DBus.GetConnectionUnixProcessID "$bus_name" 2>&1 || true)"
[[ "$owner" == "(uint32 $first,)" ]] || fail "the bus name is not the first instance's: $owner"

# Another window on top, holding the focus: a hand-over must leave both as they are.
xmessage -title other-window -geometry 320x120+40+40 "another window" &
pids+=("$!")
other=""
find_other() { other="$(xdotool search --onlyvisible --name '^other-window$' | head -n1)"; [[ -n "$other" ]]; }
wait_until 100 find_other || fail "the other window never showed"
xdotool windowactivate --sync "$other"
snapshot() {
  xwininfo -id "$window" | grep -E 'Absolute upper-left|Width|Height|Map State'
  xprop -root _NET_CLIENT_LIST_STACKING _NET_ACTIVE_WINDOW
  xprop -id "$window" _NET_WM_STATE
  echo "focus $(xdotool getwindowfocus)"
}
before="$(snapshot)"
# Every window the window manager takes on shows in its client list, however briefly it lived.
xprop -root -spy _NET_CLIENT_LIST >"$work/clients.log" &
pids+=("$!")

# second_launch <name> <directory> <args...>: starts the program there as a user would, with
# "parchmint" as its program path; its pid goes to $launched.
second_launch() {
  local name="$1" directory="$2"; shift 2
  (cd "$directory" && exec -a parchmint "$program" "$@") >"$work/$name.out" 2>"$work/$name.err" &
  launched=$!
}
# settle <name> <pid>: the launch ends within 60 s, with status 0 and no output.
settle() {
  local name="$1" pid="$2" code=0
  wait_until 600 gone "$pid" || { fail "$name still runs after 60 s"; kill "$pid"; }
  wait "$pid" || code=$?
  [[ "$code" == 0 ]] || fail "$name ended with status $code"
  [[ ! -s "$work/$name.out" && ! -s "$work/$name.err" ]] ||
    fail "$name printed: $(cat "$work/$name.out" "$work/$name.err")"
}
run_second() { second_launch "$@"; settle "$1" "$launched"; }

# A call of the wrong shape is refused by the bus layer and never reaches the callback.
refused="$(dbus-send --session --print-reply --dest="$bus_name" /org/app_parchmint_desktop/SingleInstance \
  org.SingleInstance.DBus.ExecuteCallback int32:42 2>&1 || true)"
[[ "$refused" == *InvalidArgs* ]] || fail "a call with the wrong arguments was answered: $refused"

run_second none /
run_second two-links / "parchmint://open?file=%2Ftmp%2Fa.pdf" "parchmint://second"
run_second no-match / "Parchmint://x" " parchmint://x"
run_second prefix-only / "parchmint://"
run_second characters / 'say "hi"' 'back\slash' $'tab\there' $'bell\x07ring' $'two\nlines' $'cr\rhere' "it's" \
  "Grüße Ωmega 日本" 'parchmint://q?name="x"'
# A directory removed after the launch went into it, and one whose name is not UTF-8.
mkdir "$work/gone" "$work/"$'\xff'
(cd "$work/gone" && rmdir "$work/gone" && exec -a parchmint "$program") >"$work/removed.out" 2>"$work/removed.err" &
settle removed $!
run_second not-utf8-directory "$work/"$'\xff'
run_second not-utf8 / $'\xff' $'parchmint://bad\xffbyte'
table_links=5
wait_until 100 test "$(links_seen)" -ge "$table_links" || fail "the page saw $(links_seen) of $table_links links"
cmp "$work/first.out" "$here/expected_handovers.txt" ||
  { fail "the first instance printed otherwise:"; diff <(cat -A "$here/expected_handovers.txt") <(cat -A "$work/first.out") >&2 || true; }
table_bytes="$(stat -c %s "$work/first.out")"

# Fifty at once.
concurrent=()
for n in $(seq 0 49); do second_launch "burst-$n" / "parchmint://burst/$n"; concurrent+=("$launched"); done
for n in $(seq 0 49); do settle "burst-$n" "${concurrent[$n]}"; done
wait_until 300 test "$(links_seen)" -ge "$((table_links + 50))" || fail "the page saw $(links_seen) links after the burst"
# And the first instance still serves afterwards: one more hand-over, its link through the page.
start="$(date +%s%N)"
run_second after / "parchmint://after"
ordinary_ms=$(( ($(date +%s%N) - start) / 1000000 ))
echo "a launch with the output read took $ordinary_ms ms"
wait_until 100 test "$(links_seen)" -ge "$((table_links + 51))" || fail "no link reached the page after the burst"

after="$(snapshot)"
[[ "$before" == "$after" ]] || fail "the windows changed through the hand-overs:"$'\n'"$before"$'\n--- to ---\n'"$after"
[[ "$(sort -u "$work/clients.log" | wc -l)" == 1 ]] || fail "a window came and went: $(cat "$work/clients.log")"

python3 - "$PARCHMINT_E2E_REPORT" "$work/first.out" "$table_bytes" <<'EOF' || status=1
import json, re, sys
report, output, table_bytes = sys.argv[1], sys.argv[2], int(sys.argv[3])
failures = []
links = [e["payload"] for e in map(json.loads, open(report)) if e.get("phase") == "deep-link"]
table = [["parchmint://open?file=%2Ftmp%2Fa.pdf"], ["parchmint://second"], ["parchmint://"],
         ['parchmint://q?name="x"'], ["parchmint://bad\ufffdbyte"]]
if links[:5] != table:
    failures.append(f"the table's links reached the page as {links[:5]!r}")
burst = [f"parchmint://burst/{n}" for n in range(50)]
if sorted(p[0] for p in links[5:55]) != sorted(burst) or any(len(p) != 1 for p in links[5:55]):
    failures.append(f"the burst's links reached the page as {links[5:55]!r}")
if links[55:] != [["parchmint://after"]]:
    failures.append(f"after the burst the page saw {links[55:]!r}")
text = open(output, "rb").read()[table_bytes:].decode()
group = re.compile(
    r'🔄 Single instance: Second launch detected\n   Args: \["parchmint", "(parchmint://burst/\d+)"\]\n'
    r'   CWD: "/"\n   ✅ Found deep link in args: \1\n')
seen, at = [], 0
while (m := group.match(text, at)):
    seen.append(m.group(1))
    at = m.end()
if sorted(seen) != sorted(burst):
    failures.append(f"{len(seen)} whole groups for the burst: {sorted(set(burst) - set(seen))} missing")
if text[at:] != '🔄 Single instance: Second launch detected\n   Args: ["parchmint", "parchmint://after"]\n' \
               '   CWD: "/"\n   ✅ Found deep link in args: parchmint://after\n':
    failures.append(f"after the whole groups: {text[at:]!r}")
for failure in failures:
    print("FAIL", failure)
sys.exit(1 if failures else 0)
EOF

# What one call may carry: a peer's calls over it are answered with an error and run no callback,
# calls just within it are served, and the memory that large strings took is given back.
rss_mib() { awk '/^VmRSS:/ { print int($2 / 1024) }' "/proc/$first/status"; }
links_before="$(links_seen)"
refusal="org.freedesktop.DBus.Error.LimitsExceeded: a hand-over carries at most 65536 arguments and 8 MiB"
rss_before="$(rss_mib)"
over_bytes="$("$peer" 64 1000000 parchmint://over-bytes)"
[[ "$over_bytes" == "$refusal" ]] || fail "64 arguments of 1 MB were answered: $over_bytes"
within_bytes="$("$peer" 7 1000000 parchmint://within-bytes)"
[[ "$within_bytes" == answered ]] || fail "7 arguments of 1 MB were refused: $within_bytes"
wait_until 1200 test "$(links_seen)" -ge "$((links_before + 1))" || fail "the call of 7 MB sent no link"
sleep 1
rss_after="$(rss_mib)"
echo "host resident before calls of 64 MB and 7 MB: $rss_before MiB, after: $rss_after MiB"
# The sanitizer's allocator holds freed memory in its quarantine: there the figures only show.
if [[ "$(ldd "$program" 2>/dev/null)" != *libasan* ]]; then
  (( rss_after - rss_before < 16 )) || fail "calls of 64 MB and 7 MB left $((rss_after - rss_before)) MiB behind"
fi
over_count="$("$peer" 65536 0 parchmint://over-count)"
[[ "$over_count" == "$refusal" ]] || fail "65,537 arguments were answered: $over_count"
within_count="$("$peer" 65535 0 parchmint://within-count)"
[[ "$within_count" == answered ]] || fail "65,536 arguments were refused: $within_count"
wait_until 1200 test "$(links_seen)" -ge "$((links_before + 2))" || fail "the call of 65,536 arguments sent no link"
sleep 1
echo "host resident after two calls of 65,536 strings: $(rss_mib) MiB"
peer_links="$(grep '"phase":"deep-link"' "$PARCHMINT_E2E_REPORT" | tail -n +"$((links_before + 1))" | grep -o 'parchmint://[a-z-]*' | paste -sd' ' || true)"
[[ "$peer_links" == "parchmint://within-bytes parchmint://within-count" ]] || fail "the peer's calls sent the links $peer_links"
grep -q 'over-' "$work/first.out" && fail "a refused call printed its lines"

close_window "$first" "$window" || { fail "the first instance still runs after its window was closed"; kill "$first"; }
code=0
wait "$first" || code=$?
[[ "$code" == 0 ]] || { fail "the first instance ended with status $code"; cat "$work/first.err" >&2; }

# A first instance whose standard output nobody reads any more: the hand-over is still answered,
# the link still reaches the page, and the instance runs on.
export PARCHMINT_E2E_REPORT="$work/closed-report.jsonl"
"$program" > >(true) 2>"$work/closed.err" &
first=$!
pids+=("$first")
wait_until 900 page_ready || { fail "the instance with a closed output never got its page ready"; exit 1; }
window="$(xdotool search --onlyvisible --name '^Parchmint$' | head -n1)"
run_second closed-output / "parchmint://closed-output"
wait_until 100 test "$(links_seen)" -ge 1 || fail "with a closed output no link reached the page"
gone "$first" && fail "the instance with a closed output ended on a hand-over"
close_window "$first" "$window" || { fail "the instance with a closed output still runs after its window was closed"; kill "$first"; }
code=0
wait "$first" || code=$?
[[ "$code" == 0 ]] || { fail "the instance with a closed output ended with status $code"; cat "$work/closed.err" >&2; }

# A first instance whose standard output is a pipe held open that nobody ever reads. A hand-over
# with more lines than the pipe holds leaves its writer in write() for good; after it, 20 launches
# each end at once, their links reach the page, and closing the window ends the instance at once.
# A stuck hand-over keeps each launch 25 s longer than its start-up and the instance forever; the
# bounds checked, 15 s more than the launch with the output read and 5 s, leave room for a loaded
# machine, and the figures are printed.
export PARCHMINT_E2E_REPORT="$work/never-read-report.jsonl"
mkfifo "$work/never-read"
exec 7<>"$work/never-read"
"$program" 7>&- >"$work/never-read" 2>"$work/never-read.err" &
first=$!
pids+=("$first")
wait_until 900 page_ready || { fail "the instance with a never-read output never got its page ready"; exit 1; }
window="$(xdotool search --onlyvisible --name '^Parchmint$' | head -n1)"
run_second fill-pipe / "$(head -c 100000 /dev/zero | tr '\0' f)"
stuck_writer() {
  local task
  for task in /proc/"$first"/task/*; do
    [[ "$(cat "$task/comm" 2>/dev/null)" == stdout-writer && "$(cat "$task/wchan" 2>/dev/null)" == *pipe_write ]] && return 0
  done
  return 1
}
wait_until 100 stuck_writer || fail "the output's writer is not waiting on the full pipe"
slowest=0 total=0
for n in $(seq 1 20); do
  start="$(date +%s%N)"
  second_launch "never-read-$n" / "parchmint://never-read/$n"
  while ! gone "$launched" && (( $(date +%s%N) - start < 30000000000 )); do sleep 0.01; done
  took=$(( ($(date +%s%N) - start) / 1000000 ))
  settle "never-read-$n" "$launched"
  total=$((total + took))
  (( took > slowest )) && slowest="$took"
  (( took <= ordinary_ms + 15000 )) || { fail "with the output never read, launch $n took $took ms"; break; }
done
echo "20 launches with the output never read: slowest $slowest ms, mean $((total / 20)) ms"
wait_until 100 test "$(links_seen)" -ge 20 || fail "with the output never read the page saw $(links_seen) of 20 links"
never_read_links="$(grep -o 'parchmint://never-read/[0-9]*' "$PARCHMINT_E2E_REPORT" 2>/dev/null | paste -sd' ' || true)"
[[ "$never_read_links" == "$(printf 'parchmint://never-read/%s\n' $(seq 1 20) | paste -sd' ')" ]] ||
  fail "with the output never read the page saw: $never_read_links"
if close_window "$first" "$window"; then
  echo "with the output never read, the close ended the instance in $close_ms ms"
  (( close_ms <= 5000 )) || fail "with the output never read, the instance took $close_ms ms to end after its close"
else
  fail "the instance with a never-read output still runs after its window was closed"
  kill "$first"
fi
code=0
wait "$first" || code=$?
[[ "$code" == 0 ]] || { fail "the instance with a never-read output ended with status $code"; cat "$work/never-read.err" >&2; }
exec 7<&-
exit "$status"
