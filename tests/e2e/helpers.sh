# Sourced by end-to-end scripts: a work directory of their own with the program's per-user
# directories inside it, background processes ended at exit, and small waiting helpers.
work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
status=0
fail() { echo "FAIL $*" >&2; status=1; }
# wait_until <tries of 0.1 s> <command...>: the desktop answers at its own pace, more slowly under load.
wait_until() {
  local tries="$1"; shift
  for _ in $(seq 1 "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}
gone() { ! kill -0 "$1" 2>/dev/null; }
