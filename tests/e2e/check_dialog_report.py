#!/usr/bin/env python3
"""Checks the dialog fixture page's reports against the paths the driver typed and the files it
made; "restarted" checks the run after the kill instead."""
import hashlib
import json
import sys

report_path, work, run = sys.argv[1], sys.argv[2], sys.argv[3]
answers = {}
reports = {}
with open(report_path) as lines:
    for line in lines:
        entry = json.loads(line)
        if entry.get("phase") == "answer":
            answers[entry["step"]] = entry
        else:
            reports[entry.get("phase")] = entry
failures = []
NOT_AUTHORIZED = {"err": "The selected PDF destination is not authorized"}


def expect(what, got, wanted):
    if got != wanted:
        failures.append(f"{what}: got {got!r}, wanted {wanted!r}")


def answer(step):
    return answers.get(step, {})


PICKED = f"{work}/docs/a.pdf"
with open(PICKED, "rb") as picked:
    picked = picked.read()
# What the page writes in three chunks: a mebibyte, 12345 bytes and the rest of the picked file.
CHUNKS = [{"ok": 1 << 20}, {"ok": 12345}, {"ok": len(picked) - (1 << 20) - 12345}]
ROAD = {"prepare": {"ok": None}, "open": "opened", "written": CHUNKS, "close": {"ok": None}, "commit": {"ok": None}}


def finish():
    for failure in failures:
        print("FAIL", failure)
    sys.exit(1 if failures else 0)


if "error" in reports:
    failures.append("the page failed: " + reports["error"]["error"])
if "done" not in reports:
    failures.append("the page never finished")
if run == "restarted":
    expect("after the kill: the save road on the same destination", answer("save-after-crash").get("road"),
           {**ROAD, "written": [{"ok": 9}, {"ok": 16}]})
    finish()
expect("a call while the chooser is open", reports.get("served", {}).get("name"), {"ok": "Parchmint"})

expect("open: the picked file", answer("open-file").get("answer"), {"ok": PICKED})
expect("open: the bytes read, hashed by the page", answer("open-file").get("read"),
       {"length": len(picked), "sha256": hashlib.sha256(picked).hexdigest()})
expect("open: prepare on the picked file", answer("open-file").get("prepare"), {"ok": None})
expect("open: prepare on its sibling", answer("open-file").get("sibling"), NOT_AUTHORIZED)
expect("open: cancelled", answer("open-cancel").get("answer"), {"ok": None})
expect("open several", answer("open-multiple").get("answer"), {"ok": [f"{work}/multi/one.pdf", f"{work}/multi/two.pdf"]})
expect("open several: prepare on each", answer("open-multiple").get("prepare"), [{"ok": None}, {"ok": None}])
expect("open a folder", answer("open-directory").get("answer"), {"ok": f"{work}/tree"})
expect("open a folder: prepare below it", answer("open-directory").get("prepare"), {"ok": None})
expect("open a folder: prepare beside it", answer("open-directory").get("outside"), NOT_AUTHORIZED)

expect("save: the picked path", answer("save").get("answer"), {"ok": f"{work}/save/out.pdf"})
expect("save: the save road", answer("save").get("road"), ROAD)
expect("save over a link: the link itself", answer("save-link").get("answer"), {"ok": f"{work}/save/link.pdf"})
expect("save over a link: the save road", answer("save-link").get("road"), ROAD)
expect("save: cancelled", answer("save-cancel").get("answer"), {"ok": None})

expect("message", answer("message").get("answer"), {"ok": None})
expect("ask answered Yes", answer("ask-yes").get("answer"), {"ok": True})
expect("ask answered with Escape", answer("ask-no").get("answer"), {"ok": False})
expect("confirm answered with its OK label", answer("confirm-ok").get("answer"), {"ok": True})
expect("confirm answered with Escape", answer("confirm-cancel").get("answer"), {"ok": False})

refused = reports.get("refused", {})
expect("an unknown message kind", refused.get("badKind"), {"err": 'kind must be "info", "warning" or "error"'})
expect("filters that are not a list", refused.get("badFilters"), {"err": "filters must be a list of {name, extensions}"})

# Forty asked at once: the first shown, eight waiting behind it in the order asked, the rest refused.
TOO_MANY = {"err": "another dialog is open over the window and too many wait behind it"}
expect("forty dialogs asked at once", reports.get("flood", {}).get("answers"), [{"ok": None}] * 9 + [TOO_MANY] * 31)

dropped = reports.get("dropped", {})
expect("the page hears of a drop from another program", dropped.get("payload"),
       {"paths": [f"{work}/docs/dropped.pdf", f"{work}/save/dropped-link.pdf"]})
expect("dropped files and links are reachable", dropped.get("prepare"), [{"ok": None}, {"ok": None}])

expect("save to be cut short: the picked path", answer("save-crash").get("answer"), {"ok": f"{work}/save/crash.pdf"})
expect("save to be cut short: half written", answer("save-crash").get("written"), [{"ok": 1 << 20}])
finish()
