"""The page's reports (one JSON line each, keyed by their phase) and the failures found in them."""
import json
import sys

failures = []


def read_reports(path):
    reports = {}
    with open(path) as lines:
        for line in lines:
            entry = json.loads(line)
            reports[entry.get("phase")] = entry
    if "error" in reports:
        failures.append("the page failed: " + reports["error"]["error"])
    return reports


def expect(what, got, wanted):
    if got != wanted:
        failures.append(f"{what}: got {got!r}, wanted {wanted!r}")


def finish():
    for failure in failures:
        print("FAIL", failure)
    sys.exit(1 if failures else 0)
