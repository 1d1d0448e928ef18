# Sourced by end-to-end scripts: a work directory of their own with the program's per-user
# directories inside it, background processes ended at exit, and small waiting helpers.
work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  # The engine's helper processes may still write their caches here a moment after the program
  # ended; the checks have spoken by now, so a stubborn leftover never decides the outcome.
  for _ in 1 2 3 4 5; do
    rm -rf "$work" 2>/dev/null && return 0
    sleep 0.2
  done
  rm -rf "$work" || true
}
trap cleanup EXIT
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
source "$(dirname "${BASH_SOURCE[0]}")/script_helpers.sh"
gone() { ! kill -0 "$1" 2>/dev/null; }
