#!/usr/bin/env python3
"""Checks the page's reports (one JSON line per report) and the screenshot of the page."""
import json
import os
import subprocess
import sys

from page_reports import expect, failures, finish, read_reports

report_path, screenshot = sys.argv[1], sys.argv[2]
reports = read_reports(report_path)


def acl(name):
    return f"Command {name} not allowed by ACL"


if "error" in reports:
    failures.append("the page failed: " + reports["error"]["error"])
main = reports.get("main")
if main is None:
    failures.append("the page never reported its checks")
else:
    first = main["firstScript"]
    expect("global API at the first script", first["global"], True)
    expect("members", first["members"], sorted(
        ["app", "core", "dpi", "event", "image", "menu", "mocks", "path", "tray", "webview", "webviewWindow",
         "window", "deepLink", "dialog", "fs", "log", "opener", "store"]))
    expect("members are read-only", first["readOnly"], True)
    expect("the relay takes JSON calls, its handler hidden from the page", main["relay"],
           {"handlerHidden": True, "taken": True})
    expect("plugin:app|name", main["name"], {"ok": "Parchmint"})
    expect("plugin:app|version is the project's", main["version"], {"ok": os.environ["PARCHMINT_PROJECT_VERSION"]})
    expect("plugin:window|maximize", main["maximize"], {"ok": None})
    expect("plugin:window|set_size", main["setSize"], {"ok": None})
    inner = main["innerSize"].get("ok") or {}
    expect("plugin:window|inner_size answers a size", sorted(k for k in inner if k in ("width", "height")),
           ["height", "width"])
    for key, name in [("close", "plugin:window|close"), ("hide", "plugin:window|hide"),
                      ("setTitle", "plugin:window|set_title"), ("log", "plugin:log|log"),
                      ("noPlugin", "plugin:nothing|here")]:
        expect(name, main[key], {"err": acl(name)})
    expect("a granted key of a module the host lacks", main["menu"], {"err": "Command new not found"})
    expect("prepare with a destination never picked", main["prepare"],
           {"err": "The selected PDF destination is not authorized"})
    expect("a misspelt host command", main["misspelt"], {"err": "Command prepare_pdf_save_transactio not found"})
    expect("JSON round trip", main["rawJson"], {"ok": {"echo": [1, "two", None]}})
    small = main["smallBytes"]
    expect("small byte payload", small["got"], {"ok": {"length": 5, "hash": small["sent"]}})
    view = main["viewBytes"]
    expect("a DataView's bytes", view["got"], {"ok": {"length": 3, "hash": view["sent"]}})
    expect("an object that claims to be a buffer goes as JSON", main["fakeBuffer"], {"ok": {"echo": 1}})
    large = main["largeBytes"]
    expect("chunked byte payload", large["got"], {"ok": {"length": large["length"], "hash": large["sent"]}})
    expect("a Blob posted by the page is refused", main["blob"]["answer"],
           {"rejected": "1", "body": json.dumps(acl("e2e_report"))})
    expect("the host answers after the Blob", main["blob"]["afterwards"], {"ok": "Parchmint"})
    expect("event delivered to the listener", main["event"], {"n": 7})
    frame = main["iframe"]
    expect("a frame of another origin has no global API", frame["hasGlobal"], False)
    expect("a frame of another origin has no relay", frame["relayTakes"], False)
    for name in ["plugin:app|name", "plugin:window|maximize", "e2e_report", "prepare_pdf_save_transaction"]:
        expect(f"{name} from a frame of another origin", frame[name], {"rejected": "1", "body": json.dumps(acl(name))})
navigated = reports.get("navigated")
if navigated is None:
    failures.append("the page never came back from the page of another origin")
else:
    away = navigated["navigated"]
    expect("the page navigated to has no global API", away["hasGlobal"], False)
    expect("the page navigated to has no relay", away["relayTakes"], False)
    for name in ["plugin:app|name", "plugin:window|maximize", "e2e_report", "prepare_pdf_save_transaction"]:
        expect(f"{name} from a page the view navigated to", away[name], {"rejected": "1", "body": json.dumps(acl(name))})

# The page paints its body rgb(20, 120, 200): the middle of the screen shows it.
pixel = subprocess.run(["convert", screenshot, "-crop", "1x1+960+600", "-format", "%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]", "info:"],
                       capture_output=True, text=True, check=False).stdout.strip()
expect("screenshot shows the page", pixel, "20,120,200")

finish()
