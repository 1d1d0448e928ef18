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
source "$(dirname "${BASH_SOURCE[0]}")/script_helpers.sh"
gone() { ! kill -0 "$1" 2>/dev/null; }
