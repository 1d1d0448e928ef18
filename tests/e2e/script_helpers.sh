# Sourced by the end-to-end scripts: fail <text> marks the run failed; wait_until <tries of 0.1 s>
# <command...> waits for the desktop, which answers at its own pace, more slowly under load.
status=0
fail() { echo "FAIL $*" >&2; status=1; }
wait_until() {
  local tries="$1"; shift
  for _ in $(seq 1 "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}
