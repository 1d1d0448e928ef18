#!/usr/bin/env python3
"""Checks one phase of the fs page's reports against the files in the page's temporary directory:
"fs" (every path refused, the attacked folder unchanged), "road" (the dropped folder's files read,
one at a time and many at once, a PDF written through the save road) and "recovered" (a killed
run's leftover removed)."""
import json
import os
import sys

from page_reports import expect, failures, finish, read_reports


def fnv1a(data):
    hash = 2166136261
    for byte in data:
        hash = ((hash ^ byte) * 16777619) & 0xFFFFFFFF
    return hash


def load_directory_keys():
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "shell", "core", "directory_keys.json")) as table:
        return json.load(table)["directories"]


report_path, temp, phase = sys.argv[1], sys.argv[2], sys.argv[3]
reports = read_reports(report_path)
if "error" in reports:
    failures.append("the page failed: " + reports["error"]["error"])
page = reports.get(phase)
attacked, road = os.path.join(temp, "attacked"), os.path.join(temp, "road")
if page is None:
    failures.append(f"the page never reported its phase {phase}")
elif phase == "fs":
    expect("the page's temporary directory", page["temp"], temp)
    for what, attempt in page["forbidden"].items():
        expect(what, attempt["answer"], {"err": "forbidden path: " + attempt["sent"]})
    for name, answer in page["notGranted"].items():
        expect(name, answer, {"err": f"Command {name} not allowed by ACL"})
    expect("the next lines of an unknown reader", page["unknownReader"], {"err": "no open line reader has the id 999"})
    expect("a write to an unknown handle", page["unknownHandle"], {"err": "no open file handle has the id 999"})
    expect("closing an unknown handle", page["closeUnknown"], {"err": "no open resource has the id 999"})
    directories = load_directory_keys()
    expect("fs.BaseDirectory", page["baseDirectory"], {row["page"]: row["variable"] for row in directories})
    expect("the path API's directory methods", sorted(page["pathDirs"]),
           sorted(row["path_method"] for row in directories if row["path_method"]))
    # Every name reaches a known directory key: the directory, or the host's word that this
    # session has none of that kind (the runtime directory is not set here).
    for row in directories:
        unavailable = {"err": "base directory is not available on this system: " + row["key"]}
        answer = page["baseDirAnswers"].get(row["page"])
        if answer != {"err": "forbidden path: x"} and answer != unavailable:
            failures.append(f"a path below BaseDirectory.{row['page']} answered {answer!r}")
        answer = page["pathDirs"].get(row["path_method"], {})
        if row["path_method"] and answer != unavailable and not answer.get("ok", "").startswith("/"):
            failures.append(f"path.{row['path_method']}() answered {answer!r}, not a directory")
    expect("the attacked folder's entries", sorted(os.listdir(attacked)), ["secret.txt"])
    with open(os.path.join(attacked, "secret.txt")) as secret:
        expect("the attacked file's content", secret.read(), "secret")
elif phase == "road":
    with open(os.path.join(road, "input.pdf"), "rb") as source:
        data = source.read()
    expect("read_file of the dropped PDF", page["input"], {"isBytes": True, "length": len(data), "hash": fnv1a(data)})
    expect("prepare", page["prepare"], {"ok": None})
    expect("every chunk written whole", page["written"], [1 << 20, 9 << 20, 3 << 20, 12345, 0])
    temporary = os.path.join(road, ".out.pdf.parchmint-e2e-A1.tmp")
    expect("a second exclusive create of the temporary", page["exclusiveAgain"],
           {"err": f"Unable to open {temporary}: File exists"})
    expect("close", page["close"], {"ok": None})
    expect("commit", page["commit"], {"ok": None})
    with open(os.path.join(road, "out.pdf"), "rb") as written:
        out = written.read()
    expect("the destination holds what the page wrote", {"length": len(out), "hash": fnv1a(out)}, page["sent"])
    expect("read back through read_file", page["readBack"], page["sent"])
    many = os.path.join(road, "many")
    lengths = sorted(os.path.getsize(os.path.join(many, name)) for name in os.listdir(many))
    expect("the lengths of the files read at once", page["inFlight"]["lengths"], lengths)
    for count in (17, 20, 40):
        expect(f"{count} reads at once", page["inFlight"][str(count)], {"count": count, "exact": count, "wrong": []})
    expect(f"{len(lengths)} reads at once, byte-exact", page["inFlight"]["all"],
           {"count": len(lengths), "exact": len(lengths), "wrong": []})
    expect("byte answers held unclaimed", page["heldBytes"], {
        "planted": True, "over": {"err": "the bytes of the answer did not reach the page"}, "within": {"ok": 2561},
        "unclaimedDropped": {"ok": 8192}})
    expect("lines of the dropped notes", page["lines"], ["first", "zweite Zeile \u00e4", "", "last"])
    expect("the folder after commit", page["listing"], ["input.pdf", "many", "notes.txt", "out.pdf"])
    expect("the second transaction's prepare", page["crashPrepare"], {"ok": None})
elif phase == "recovered":
    expect("the killed run's leftover seen after the new drop", page["leftovers"], [".out.pdf.parchmint-crashed.tmp"])
    expect("prepare after the crash", page["prepare"], {"ok": None})
    expect("the leftover removed by prepare", page["leftoversAfter"], [])
finish()
