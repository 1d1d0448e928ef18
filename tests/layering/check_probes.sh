#!/usr/bin/env bash
# check_probes.sh <build dir>: the control probe compiles; every other probe fails on its include.
set -uo pipefail
build="${1:?usage: check_probes.sh <build dir>}"
status=0
if ! out=$(cmake --build "$build" --target layering_pure_includes_pure 2>&1); then
  echo "the control probe does not compile:"; echo "$out"; status=1
fi
for probe in pure_includes_shell pure_includes_gtk shell_includes_composition; do
  if out=$(cmake --build "$build" --target "layering_$probe" 2>&1); then
    echo "layering_$probe compiled: its layer reaches a header it must not"; status=1
  elif ! grep -q "No such file or directory" <<<"$out"; then
    echo "layering_$probe failed for another reason than its include:"; echo "$out"; status=1
  fi
done
exit $status
