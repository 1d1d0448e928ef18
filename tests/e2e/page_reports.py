"""What the end-to-end checkers share: the page's reports by phase and the failures found."""
import json
import sys

failures = []


def read_reports(path):
    """The page's reports, one JSON line each, by phase; a later report of a phase wins."""
    reports = {}
    with open(path) as lines:
        for line in lines:
            entry = json.loads(line)
            reports[entry.get("phase")] = entry
    return reports


def expect(what, got, wanted):
    if got != wanted:
        failures.append(f"{what}: got {got!r}, wanted {wanted!r}")


def finish():
    for failure in failures:
        print("FAIL", failure)
    sys.exit(1 if failures else 0)
