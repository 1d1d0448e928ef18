#!/usr/bin/env python3
"""Checks the race page's reports: no answer with content from outside the scope and nothing
created or changed outside while a folder was swapped for a link; the read, mode and handle caps
refused with their sentences and the host alive; its memory given back after large text reads."""
import os
import sys

from page_reports import expect, failures, finish, read_reports

MIB = 1024
report_path, arena, sanitized = sys.argv[1], sys.argv[2], sys.argv[3] == "yes"
reports = read_reports(report_path)
if "error" in reports:
    failures.append("the page failed: " + reports["error"]["error"])

race, swaps = reports.get("race"), reports.get("swaps")
if race is None or swaps is None:
    failures.append("the race was not reported")
else:
    print(f"race: {swaps['count']} swaps during {race['calls']} calls ({race['rounds']} rounds, "
          f"{race['succeeded']} answered with success)")
    expect("answers with content from outside", (race["outside"], race["seen"]), (0, []))
    expect("the outside folder's entries", swaps["outside"], "f.txt only-outside.txt t.txt")
    expect("the outside files' content", swaps["outsideContent"], "outsideoutside")
    if swaps["count"] < 1000:
        failures.append(f"only {swaps['count']} swaps raced the calls")
    if race["succeeded"] == 0:
        failures.append("no call succeeded between the swaps")

caps = reports.get("caps-ready")
if caps is None:
    failures.append("the caps were not reported")
else:
    too_large = "it is larger than the 1 GiB that one read may bring into memory"
    expect("a sparse 100 GiB file read as text", caps["sparseText"], {"err": f"Unable to read {arena}/sparse.bin: {too_large}"})
    expect("a sparse 100 GiB file read as bytes", caps["sparseBytes"], {"err": f"Unable to read {arena}/sparse.bin: {too_large}"})
    expect("a 2 GiB line", caps["sparseLines"],
           {"err": f"Unable to read {arena}/sparse-lines.bin: a line is longer than the 1 GiB that one read may bring into memory"})
    expect("the host after the large reads", caps["aliveAfter"], {"ok": True})
    mode = "mode must be a whole number from 0 to 511 (0o777): permission bits only"
    expect("a set-user-ID mode", caps["modes"]["setuid"], {"err": mode})
    expect("a sticky mode", caps["modes"]["sticky"], {"err": mode})
modes = reports.get("modes")
expect("files made with those modes", modes and (modes["setuid"], modes["sticky"]), ("", ""))

for phase, length in (("text-read", "length"), ("lines-read", "lineLength")):
    got = reports.get(phase)
    expect(f"{phase}: the 32 MiB of NUL bytes", got and got[length], 32 << 20)
for phase in ("memory-text", "memory-lines"):
    memory = reports.get(phase)
    if memory is None:
        failures.append(f"{phase} was not measured")
        continue
    print(f"{memory['what']}: host {memory['before'] // MIB} MiB before, peak {memory['peak'] // MIB} MiB, "
          f"{memory['after'] // MIB} MiB after")
    if not sanitized and memory["after"] - memory["before"] > 20 * MIB:
        failures.append(f"{memory['what']}: the host kept {(memory['after'] - memory['before']) // MIB} MiB")

handles = reports.get("handles")
if handles is None:
    failures.append("the handle flood was not reported")
else:
    print(f"handles: {handles['opened']} opened, then {handles['refusal']!r}")
    refusal = handles["refusal"] or ""
    prefix = f"Unable to open {arena}/f.txt: the page holds as many file handles and line readers as it may at once: "
    if not refusal.startswith(prefix):
        failures.append(f"the handle flood ended with {refusal!r}")
    expect("a line reader during the flood", "err" in handles["readers"], True)
    expect("a store loaded during the flood", "ok" in handles["store"], True)
    expect("a store saved during the flood", handles["stored"], {"ok": None})
    expect("a save during the flood", handles["saved"], {"ok": None})
    expect("a handle after the flood closed", reports.get("closed", {}).get("reopened"), {"ok": None})
finish()
