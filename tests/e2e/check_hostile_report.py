#!/usr/bin/env python3
"""Judges the hostile page's reports and the test script's readings (one JSON line each).

Prints what was measured (rejection texts, finish times, memory) and a FAIL line per fault."""
import json
import os
import sys

from page_reports import expect, failures, finish

reports, repeated = {}, {"inspected": [], "leaving": []}
try:
    with open(sys.argv[1]) as file:
        lines = file.readlines()
except FileNotFoundError:
    lines = []
for line in lines:
    entry = json.loads(line)
    if entry.get("phase") in repeated:
        repeated[entry["phase"]].append(entry)
    else:
        reports[entry.get("phase")] = entry
ALIVE = {"ok": "Parchmint"}


def fail(text):
    failures.append(text)


def phase(name):
    found = reports.get(name)
    if found is None:
        fail(f"no report of the phase {name!r}")
    return found or {}


def rejected(what, answer):
    """An attack must be answered with a rejection: by the host, or by the engine before the host."""
    if not isinstance(answer, dict) or not ("err" in answer or "notTaken" in answer or "thrown" in answer):
        fail(f"{what}: not rejected: {answer!r}")
    print(f"  {what}: {json.dumps(answer)[:160]}")


if "error" in reports:
    fail("the page failed: " + reports["error"]["error"])

expect("the host answers before the attacks", phase("started").get("alive"), ALIVE)
deep = phase("deep")
if deep:
    print(f"deep nesting (the engine stringifies {deep['stringifyDepth']} levels at most):")
    for name in ["emitApi", "emitRelay", "titleApi", "titleRelay", "emitSchemeDeepest", "titleSchemeDeepest"]:
        rejected(name, deep[name]["answer"])
        expect(f"the host answers after the deep {name}", deep[name]["alive"], ALIVE)
    raw = deep["rawFetch"]
    print(f"  rawFetch: {json.dumps(raw['answer'])[:160]}")
    if raw["answer"].get("status") == 200 and not raw["answer"].get("rejected"):
        fail(f"a deep body posted without the secret was accepted: {raw['answer']!r}")
    expect("the host answers after the deep POST", raw["alive"], ALIVE)

over = phase("oversized")
if over:
    print("oversized requests:")
    for name in ["jsonRelay", "jsonScheme"]:
        large = over[name]["large"]
        print(f"  256 MiB JSON, {name}: {json.dumps(large['answer'])[:160]} after {large.get('ms')} ms; "
              f"meanwhile {[(m['ms'], m['beforeTheLargeOne']) for m in over[name]['meanwhile']]}")
        for i, meanwhile in enumerate(over[name]["meanwhile"]):
            expect(f"{name}: harmless call {i} while the large one is on its way", meanwhile["answer"], ALIVE)
        expect(f"the host answers after the 256 MiB JSON {name}", over[name]["alive"], ALIVE)
    rejected("a relayed 256 MiB JSON message", over["jsonRelay"]["large"]["answer"])
    big = over["bytes512"]
    print(f"  512 MiB bytes: finished after {big['large'].get('ms')} ms; "
          f"a harmless call sent 200 ms after it began finished after {big['harmless']['ms']} ms")
    expect("a 512 MiB byte call", big["large"].get("answer"), {"ok": {"length": big["length"], "hash": big["sent"]}})
    expect("the harmless call during the 512 MiB call", big["harmless"]["answer"], ALIVE)
    expect("the host answers after the 512 MiB call", big["alive"], ALIVE)

foreign = phase("foreign")
if foreign:
    for sent in foreign["answers"]:
        answer = sent["answer"]
        if answer.get("status") == 200 and not answer.get("rejected"):
            fail(f"a {sent['kind']} POST to {sent['path']} with {sent['headers']} was accepted: {answer!r}")
    print("Blob, File and FormData posts: " + ", ".join(sorted({
        json.dumps(s["answer"].get("body", s["answer"]))[:80] for s in foreign["answers"]})))
    expect("the host answers after the Blob, File and FormData posts", foreign["alive"], ALIVE)

NOT_AUTHORIZED = {"err": "The selected PDF destination is not authorized"}
drags = phase("drags")
if drags:
    seen = drags["seen"]
    for source in ["url", "uri-list", "plain", "link"]:
        if {"type": "dragstart", "target": source} not in seen:
            fail(f"no drag started from the {source} source: {seen!r}")
    if not any(event["type"] == "drop" for event in seen):
        fail(f"no drag of the page was dropped in the page: {seen!r}")
    expect("prepare on a never-picked file after the page's own drags", drags["afterDrags"], NOT_AUTHORIZED)
    expect("the host answers after the drags", drags["alive"], ALIVE)
drop = phase("drop")
print(f"drop from another program: the source said {reports.get('shell-drop', {}).get('source')!r}")
if drop:
    expect("prepare in a folder dropped from another program", drop["droppedFolder"], {"ok": None})
    expect("prepare on the never-picked file after that drop", drop["stillNever"], NOT_AUTHORIZED)
    expect("the host answers after the drop", drop["alive"], ALIVE)

secret = phase("secret")
if secret:
    print(f"secret: {secret['wrapped']} functions wrapped")
    if secret["wrapped"] < 1000:
        fail(f"only {secret['wrapped']} functions were wrapped")
    seen = {sighting["what"] for sighting in secret["spySees"]}
    if not {"the header name", "00112233445566778899aabbccddeeff"} <= seen:
        fail(f"the spy misses a secret passing by: {secret['spySees']!r}")
    expect("a JSON call under the spy", secret["json"], {"ok": {"echo": [1, "two", None]}})
    expect("a small byte call under the spy", secret["smallBytes"]["got"],
           {"ok": {"length": 5, "hash": secret["smallBytes"]["sent"]}})
    large = secret["largeBytes"]
    expect("a 9 MiB byte call under the spy", large["got"], {"ok": {"length": large["length"], "hash": large["sent"]}})
    expect("an event under the spy", secret["event"], {"ok": None})
    expect("the host answers under the spy", secret["alive"], ALIVE)
    expect("what the page saw of the secret", secret["sightings"][:10], [])

# The program looked at each page not the app's from outside.
leaving = {entry["index"]: entry["url"] for entry in repeated["leaving"]}
for entry in repeated["inspected"]:
    page = entry.get("page") or {}
    url = page.get("url", "")
    if url.startswith("parchmint-app://localhost/"):
        # The engine refused the navigation (a data: URL) or the page was too busy to leave in time.
        print(f"the view stayed on the app's page {url} ({entry['back']})")
        continue
    print(f"page away from the app ({entry['back']}): {json.dumps(page)}")
    for key, wanted in [("global", "undefined"), ("ipc", "undefined"), ("ipcNamed", False)]:
        expect(f"{key} on {url}", page.get(key), wanted)
if len(leaving) != 4:
    fail(f"the page left for {len(leaving)} of the 4 pages away: {leaving!r}")
for index, url in leaving.items():
    if url.startswith("data:"):
        continue
    if not any((e.get("page") or {}).get("url", "").startswith(url) for e in repeated["inspected"]):
        fail(f"the view never showed {url}")

memory = phase("shell-memory")
if memory:
    grown = (memory["afterKiB"] - memory["beforeKiB"]) / 1024
    print(f"memory: {memory['beforeKiB'] // 1024} MiB before eight 256 MiB uploads, "
          f"{memory['peakKiB'] // 1024} MiB while they ran, {memory['afterKiB'] // 1024} MiB after they were dropped")
    if memory["peakKiB"] - memory["beforeKiB"] < 128 * 1024:
        fail("the uploads never reached the host, so dropping them shows nothing")
    # The address sanitizer holds freed memory back on purpose, so only a plain build can show it returned.
    if grown > 20 and not os.environ.get("PARCHMINT_E2E_SANITIZED"):
        fail(f"the host kept {grown:.0f} MiB of the dropped uploads (20 MiB allowed)")
claim = phase("claim-started")
shell_claim = phase("shell-claim")
if claim and shell_claim:
    answer = reports.get("claim-answer", {}).get("answer")
    reserved = (shell_claim["dataPeakKiB"] - shell_claim["dataBeforeKiB"]) // 1024
    print(f"4 GiB claim: {claim['started']}, answered {answer!r} before the view left; data segment grew by "
          f"{reserved} MiB, resident size by {(shell_claim['rssPeakKiB'] - shell_claim['rssBeforeKiB']) // 1024} MiB")
    if "length" in claim["started"]:
        if not shell_claim["arrived"] and not (answer and "err" in answer):
            fail("the upload that claims 4 GiB neither reached the host nor was refused")
        if reserved > 1024:
            fail(f"the host set aside {reserved} MiB for an upload that claims 4 GiB")
expect("the host answers after the pages away and the dropped uploads", phase("done").get("alive"), ALIVE)

finish()
