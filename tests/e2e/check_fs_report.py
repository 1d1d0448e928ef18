#!/usr/bin/env python3
"""Checks the fs page's report and that the folder it attacked is unchanged."""
import os
import sys

from page_report import expect, failures, finish, read_reports

report_path, folder = sys.argv[1], sys.argv[2]
page = read_reports(report_path).get("fs")
if page is None:
    failures.append("the page never reported its checks")
else:
    expect("the page's temporary directory", page["temp"], os.path.dirname(folder))
    for what, attempt in page["forbidden"].items():
        expect(what, attempt["answer"], {"err": "forbidden path: " + attempt["sent"]})
    for name, answer in page["notGranted"].items():
        expect(name, answer, {"err": f"Command {name} not allowed by ACL"})
    expect("the next lines of an unknown reader", page["unknownReader"], {"err": "no open line reader has the id 999"})
    expect("a write to an unknown handle", page["unknownHandle"], {"err": "no open file handle has the id 999"})
    expect("closing an unknown handle", page["closeUnknown"], {"err": "no open resource has the id 999"})
    expect("base-directory variables", page["baseDirectories"], 24)

expect("the folder's entries", sorted(os.listdir(folder)), ["secret.txt"])
with open(os.path.join(folder, "secret.txt")) as secret:
    expect("the file's content", secret.read(), "secret")
finish()
