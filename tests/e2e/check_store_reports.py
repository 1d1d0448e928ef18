#!/usr/bin/env python3
"""Checks one run of the store checks: check_store_reports.py <step> <report> <data dir> <outside dir>.
Each step gives rows of (what, got, wanted); a row whose two values differ is a failure."""
import json
import os
import sys

step, report_path, data, outside = sys.argv[1:5]
with open(report_path) as lines:
    reports = {entry.get("phase"): entry for entry in map(json.loads, lines)}


def file_text(name):
    try:
        with open(os.path.join(data, name), encoding="utf-8") as file:
            return file.read()
    except OSError as error:
        return f"unreadable: {error}"


def parsed(name):
    try:
        return json.loads(file_text(name))
    except ValueError as error:
        return f"does not parse: {error}"


def pretty(values):
    return json.dumps(values, indent=2, ensure_ascii=False, sort_keys=True)


def before_close():
    main = reports.get("first", {})
    outside_sentence = "the store path is outside the application's data directory: "
    refused = main.get("refused", {})
    return [
        ("one store per path", main.get("sameStore"), True),
        ("has", main.get("has"), True),
        ("a missing key reads as undefined", main.get("missing"), True),
        ("keys", main.get("keys"), ["unicode", "window-state"]),
        ("length", main.get("length"), 2),
        ("a closed store was written and is loaded anew", main.get("reopened"), {"newResource": True, "kept": "by the close"}),
        ("without autosave nothing is written before the exit", os.path.exists(os.path.join(data, "exit-only.json")), False),
    ] + [("load " + path, refused.get(path), {"err": sentence}) for path, sentence in [
        ("../escape.json", outside_sentence + "../escape.json"),
        ("/tmp/escape.json", outside_sentence + "/tmp/escape.json"),
        ("up/escape.json", "the store path passes through a symbolic link: " + os.path.join(data, "up", "escape.json")),
        ("damaged.json", "the store file is not valid JSON: " + os.path.join(data, "damaged.json")),
        ("array.json", "the store file does not hold a JSON object: " + os.path.join(data, "array.json")),
    ]]


window_state = {"width": 1200, "height": 800, "x": 10, "y": 20, "maximized": False}
unicode_text = "é ✓ 𝄞"


def after_close():
    return [
        ("settings.json, pretty with two spaces", file_text("settings.json"),
         pretty({"window-state": window_state, "unicode": unicode_text})),
        ("written at exit", parsed("exit-only.json"), {"written": "at exit"}),
        ("the damaged file is left as it was", file_text("damaged.json"), '{"theme": '),
        ("the array file is left as it was", file_text("array.json"), "[1, 2]"),
        ("nothing written through the link", os.listdir(outside), []),
    ]


def second():
    return [("values after a restart", reports.get("second"),
             {"phase": "second", "windowState": window_state, "unicode": unicode_text, "atExit": "at exit",
              "closed": "by the close"})]


def rapid():
    values = parsed("rapid.json")
    counter = values.get("counter") if isinstance(values, dict) else None
    print(f"killed with the counter at {counter} in the file")
    return [
        ("the kill came during the sets", "rapid-done" in reports, False),
        ("rapid.json after kill -9 is an object with a counter of the sets",
         isinstance(counter, int) and -1 <= counter < 999, True),
    ]


def caps():
    main = reports.get("caps", {})
    big = os.path.join(data, "big.json")
    too_large = "the store would be larger than 256 MiB written out, so the change was not made: " + big
    rss = {}
    if os.environ.get("STORE_RSS_FILE"):
        with open(os.environ["STORE_RSS_FILE"]) as samples:
            rss = {name: int(kib) for name, kib in (line.split() for line in samples)}
    base, filled, after = (rss.get(name, 0) for name in ("base", "filled", "after"))
    print(f"host resident: {base // 1024} MiB before the large store, {filled // 1024} MiB holding 256 MiB"
          f" of it, {after // 1024} MiB after its close; the harmless call waited {main.get('harmlessMs')} ms,"
          f" the save took {main.get('saveMs')} ms")
    # A sanitizer's allocator holds freed memory back on purpose, so only a plain build can show it.
    given_back = [] if os.environ.get("STORE_SANITIZED") else [
        ("the memory of the closed store is given back (at least 3/4 of what it took)",
         filled - after >= 0.75 * (filled - base) > 0, True)]
    return given_back + [
        # Each entry "  \"kNN\": \"x...\"" and its ",\n" adds 4,000,013 bytes to the "{}" of the file.
        ("values of 4,000,000 bytes accepted up to 256 MiB", main.get("bigSets"), 67),
        ("the 68th refused", main.get("bigRefusal"), too_large),
        ("the refused value is not in the store", main.get("bigLength"), 67),
        ("a call sent during the save is answered before it", main.get("order"), ["harmless", "saved"]),
        ("the saved store holds every accepted value", os.path.getsize(big) if os.path.exists(big) else None,
         2 + 67 * 4000013),
        ("17 folders deep", main.get("tooDeep"), {"err": "the store path has more than 16 folders: " + "d/" * 17 + "s.json"}),
        ("16 folders deep", main.get("deepest"), {"ok": None}),
        ("a path of 4,102 bytes", main.get("tooLong"), {"err": "the store path is longer than 4095 bytes"}),
        ("a 17th open store", main.get("seventeenth"),
         {"err": "at most 16 stores can be open at once; close one before loading another: many/s16.json"}),
        ("after one closed", main.get("afterClose"), {"ok": True}),
        ("the host answers after the caps", isinstance(main.get("alive"), str), True),
    ]


def flood():
    main = reports.get("flooded", {})
    refusal = main.get("refusal") or ""
    print(f"the page held {main.get('handles')} file handles when the host refused one: {refusal};"
          f" {main.get('held')} still held at the close")
    return [
        ("handles were opened until one was refused", main.get("handles", 0) > 0 and bool(refusal), True),
        ("the host answers with the handles held", isinstance(main.get("alive"), str), True),
        ("the value set after the flood", main.get("stored"), {"handles": main.get("handles")}),
        ("flood.json written at exit", parsed("flood.json"), {"after-flood": {"handles": main.get("handles")}}),
    ]


steps = {"before-close": before_close, "first": after_close, "second": second, "rapid": rapid, "caps": caps,
         "flood": flood}
rows = [("the page's failure", reports.get("error"), None)] + steps[step]()
failures = [f"{what}: got {got!r}, wanted {wanted!r}" for what, got, wanted in rows if got != wanted]
for failure in failures:
    print("FAIL " + failure, file=sys.stderr)
sys.exit(1 if failures else 0)
