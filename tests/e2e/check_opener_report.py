#!/usr/bin/env python3
"""Checks the opener page's reports against what the recording default handler was asked to open
and the recording file manager to show."""
import collections
import os
import sys

from page_reports import expect, failures, finish, read_reports

report_path, opened_path, shown_path, work, fixture = sys.argv[1:6]
reports = read_reports(report_path)


if "error" in reports:
    failures.append("the page failed: " + reports["error"]["error"])
home, temp = f"{work}/home", f"{work}/tmp"
calls = reports.get("calls")
if calls is None:
    failures.append("the page never reported its calls")
else:
    expect("home directory", calls["home"], home)
    expect("temporary directory", calls["temp"], temp)
    url = calls["url"]
    for case in ["https", "mailto", "tel"]:
        expect(f"open_url {case}", url[case], {"ok": None})
    for case, sent in [("file", "file:///etc/hostname"), ("ftp", "ftp://example.org/file"),
                       ("program", "https://example.org/program"), ("nul", "https://example.org/cut\0/elsewhere"),
                       ("lineFeed", "https://example.org/a\nb")]:
        expect(f"open_url {case}", url[case], {"err": "Not allowed to open url " + sent})
    path = calls["path"]
    expect("open_path below home", path["home"], {"ok": None})
    expect("open_path below temp", path["temp"], {"ok": None})
    for case, sent in [("dotDot", f"{home}/../outside/secret.pdf"), ("outside", f"{work}/outside/secret.pdf"),
                       ("linkOut", f"{home}/link-out/secret.pdf"), ("program", f"{home}/docs/report.pdf"),
                       ("relative", "docs/report.pdf")]:
        expect(f"open_path {case}", path[case], {"err": "Not allowed to open path " + sent})
    expect("reveal without a file manager on the bus", calls["reveal"]["file"], {"ok": None})
    expect("reveal of a missing file", calls["reveal"]["missing"],
           {"err": f"Unable to reveal a path that does not exist: {home}/docs/missing.pdf"})
    expect("reveal of a relative path", calls["reveal"]["relative"], {"err": "Unable to reveal a path that is not absolute: etc"})
    expect("deep-link get_current", calls["deepLink"], {"ok": ["parchmint://e2e/start"]})
    assets = calls["assets"]
    page_length = os.path.getsize(f"{fixture}/index.html")
    expect("the start page's header and every byte", assets["page"], {"type": "text/html", "length": page_length})
    expect("a route served as the start page", assets["route"], {"type": "text/html", "length": page_length})
    expect("a script asset", assets["script"],
           {"type": "text/javascript", "length": os.path.getsize(f"{fixture}/asset.js")})
    expect("a wasm asset", assets["wasm"], {"type": "application/wasm", "length": 8})
    expect("the page ran its script asset", assets["scriptRan"], True)
    expect("WebAssembly.compileStreaming of a served asset", calls["compileStreaming"], {"ok": True})

clicks = reports.get("clicks")
if clicks is None:
    failures.append("the page never reported its clicks")
else:
    seen = collections.defaultdict(list)
    for click in clicks["clicks"]:
        seen[click["id"]].append(click)
    taken = {"blank-https", "blank-mailto", "ctrl-https", "shift-https", "inner-blank", "shadow-blank"}
    # What reached the page for each link, in order: (type, button, made by the X server).
    arrived = {link: [("click", 0, True)] for link in
               ["blank-https", "blank-mailto", "ctrl-https", "shift-https", "alt-blank", "file-blank", "file-ctrl",
                "no-href", "plain-https", "inner-blank", "shadow-blank"]}
    arrived["meta-blank"] = [("click", 0, False)]
    arrived["middle-blank"] = [("click", 1, False), ("click", 2, False), ("auxclick", 1, True)]
    for link, wanted in arrived.items():
        expect(f"the clicks on {link} that reached the page",
               [(click["type"], click["button"], click["real"]) for click in seen[link]], wanted)
        for click in seen[link]:
            expect(f"the opener took the {click['type']} on {link} with button {click['button']}", click["taken"],
                   link in taken)
    expect("the Alt-click held Alt", [click["alt"] for click in seen["alt-blank"]], [True])
    expect("the Meta-click held Meta", [click["meta"] for click in seen["meta-blank"]], [True])
    expect("reveal through the file manager on the bus", clicks["reveal"], {"ok": None})


def lines_of(path):
    if not os.path.exists(path):
        return []
    with open(path) as lines:
        return [line.rstrip("\n") for line in lines]


opened = lines_of(opened_path)
# GIO hands local files to the program as paths, everything else as the URL.
wanted = ["https://example.org/opened?q=1", "mailto:someone@example.org", "tel:+49301234",
          f"{home}/docs/report.pdf", f"{temp}/notes.txt", f"{home}/docs",
          "https://example.org/blank", "mailto:blank@example.org", "https://example.org/ctrl",
          "https://example.org/shift", "https://example.org/inner", "https://example.org/shadow"]
expect("what the default handler was asked to open", collections.Counter(opened), collections.Counter(wanted))
expect("what the file manager was asked to show", lines_of(shown_path), ["ready", f"file://{temp}/notes.txt"])

finish()
