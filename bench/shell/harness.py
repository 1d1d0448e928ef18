#!/usr/bin/env python3
"""Runs the bare WebKitGTK baseline and the product alternately and compares them.

  tests/e2e/with_desktop.sh python3 bench/shell/harness.py \
      --bare build/d2-bench/bench/shell/bench_bare_shell \
      --product build/d2-bench/bench/shell/bench_product_shell \
      --tree build/d2-bench/bench/shell/asset_tree [--rounds 5] [--json out.json]

Every round launches each program once per mode (start, payload, assets, and on request save and
download); the order of the two alternates from round to round. Start time is from just before
the launch to the page's first message; resident memory is the host process's VmRSS (web and network processes are separate
processes and not counted) once the page has loaded and idled; round trips, payload and asset
rates are timed inside the page. Medians over the rounds are compared with the goals.

save: 512 MiB from the page, through the bare upload pipeline or the product's whole save road
(prepare, fs open createNew, write, close, commit), three times on each side (the bare pipeline in
three configurations), best kept. download: 256 MiB to the page, through each
candidate mechanism of the bare program or the product's read_file, three times each in the same page
(best kept); every download is checked word by word in the page. BARE_DOWNLOADS="<mechanism>,..." picks the bare mechanisms (names in
bare_shell.cpp), BARE_CONFIGS the bare upload pipelines.

On a virtual machine a round trip is mostly the time it takes to wake a sleeping CPU, which
varies by tens of percent from launch to launch. --cpus 2,3 runs both programs (and the
engine's processes they start) on the same two CPUs, which keeps that cost alike for both."""
import argparse
import json
import os
import signal
import statistics
import subprocess
import sys
import time

# figure: (relation, goal, kind, the bare figure it is measured against when named otherwise)
GOALS = {
    "start_ms": ("<=", 1.05, "ratio", None),
    "rss_mib": ("<=", 10.0, "plus", None),
    "rtt_us": ("<=", 1.2, "ratio", None),
    "payload_mb_s": (">=", 0.9, "ratio", None),
    "save_mb_s": (">=", 0.9, "ratio", None),
    "read_file_mb_s": (">=", 0.9, "ratio", "download_mb_s"),
    "assets_mb_s": (">=", 0.95, "ratio", None),
}


def rss_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def launch(command, mode, cpus, timeout=300):
    env = dict(os.environ, PARCHMINT_BENCH_MODE=mode)
    if "bare" in os.path.basename(command[0]):
        command = command + ["--mode", mode]
    if cpus:
        # taskset execs the program in its own process, so the pid stays the program's.
        command = ["taskset", "-c", cpus] + command
    started = time.monotonic()
    child = subprocess.Popen(command,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
    result = {}
    try:
        for line in child.stdout:
            if not line.startswith("BENCH "):
                continue
            what = line[6:].strip()
            if what == "hello":
                result["start_ms"] = (time.monotonic() - started) * 1000
            elif what == "ready":
                result["rss_mib"] = rss_mib(child.pid)
            elif what.startswith("report "):
                result["report"] = json.loads(what[7:])
                break
            if time.monotonic() - started > timeout:
                break
    finally:
        try:
            child.wait(timeout=10)
        except subprocess.TimeoutExpired:
            child.send_signal(signal.SIGKILL)
            child.wait()
    if "report" not in result or "error" in result["report"]:
        raise RuntimeError(f"{command[0]} {mode}: {result}")
    return result


def figures(side, mode, run):
    report = run["report"]
    out = {}
    if mode == "start":
        out["start_ms"] = run["start_ms"]
        out["rss_mib"] = run["rss_mib"]
        out["rtt_us"] = report["rtt"]["median_batch_us"]
        if "scheme_rtt" in report:
            out["scheme_rtt_us"] = report["scheme_rtt"]["median_batch_us"]
        if "relay_rtt" in report:
            out["relay_rtt_us"] = report["relay_rtt"]["median_batch_us"]
        if "gated_rtt" in report:
            out["gated_rtt_us"] = report["gated_rtt"]["median_batch_us"]
    elif mode == "download":
        for r in report["runs"]:
            if not r["answer"]["ok"]:
                raise RuntimeError(f"{side}: download arrived damaged: {r}")
        rates = {}
        for r in report["runs"]:
            rates[r["mechanism"]] = max(rates.get(r["mechanism"], 0), r["mb_per_s"])
        if side == "bare":
            out["download_mb_s"] = max(rates.values())
            out["download_best"] = max(rates, key=rates.get)
            out["download_mechanisms"] = rates
            out["download_replies"] = report["replies"]
            out["download_reads"] = report["reads"]
        else:
            if "read_file" in rates:
                out["read_file_mb_s"] = rates.pop("read_file")
            else:
                print(f"  product read_file failed: {report.get('read_file_error')}", flush=True)
            out["download_mechanisms"] = rates
    elif mode in ("payload", "save"):
        for r in report["runs"]:
            if not r["answer"]["ok"] or r["answer"]["received"] != report["bytes"]:
                raise RuntimeError(f"{side}: payload arrived damaged: {r}")
        best = max(report["runs"], key=lambda r: r["mb_per_s"])
        out[f"{mode}_mb_s"] = best["mb_per_s"]
        if "during_upload" in report:
            during = report["during_upload"]
            if not during["before_upload_ended"]:
                raise RuntimeError(f"{side}: a call waited for the upload to end: {during}")
            out["call_during_upload_ms"] = during["call_ms"]
            out["upload_512mib_ms"] = during["upload_ms"]
        if side == "bare":
            out[f"{mode}_best_config"] = f'{best["chunk_kib"]} KiB x {best["inflight"]}'
            out[f"{mode}_configs"] = {f'{r["chunk_kib"]}x{r["inflight"]}': r["mb_per_s"] for r in report["runs"]}
    else:
        if report["wrong"]:
            raise RuntimeError(f"{side}: {report['wrong']} assets arrived wrong")
        out["assets_mb_s"] = report["mb_per_s"]
        out["assets_files"] = report["files"]
        out["assets_bytes"] = report["bytes"]
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bare", required=True)
    parser.add_argument("--product", required=True)
    parser.add_argument("--tree", required=True)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--modes", default="start,payload,assets")
    parser.add_argument("--cpus", help="run both programs on these CPUs only, e.g. 2,3")
    parser.add_argument("--json")
    args = parser.parse_args()

    programs = {
        "bare": {"start": [args.bare], "payload": [args.bare], "save": [args.bare], "download": [args.bare],
                 "assets": [args.bare, "--tree", args.tree]},
        "product": {"start": [args.product], "payload": [args.product], "save": [args.product],
                    "download": [args.product], "assets": [args.product]},
    }
    samples = {"bare": {}, "product": {}}
    for round_index in range(args.rounds):
        order = ["bare", "product"] if round_index % 2 == 0 else ["product", "bare"]
        for mode in args.modes.split(","):
            for side in order:
                run = launch(programs[side][mode], mode, args.cpus)
                got = figures(side, mode, run)
                for key, value in got.items():
                    samples[side].setdefault(key, []).append(value)
                shown = {k: (round(v, 1) if isinstance(v, float) else v) for k, v in got.items()
                         if not k.endswith("_configs") and k != "download_mechanisms"}
                print(f"round {round_index + 1} {mode:7} {side:7} {shown}", flush=True)

    def values(side, key):
        return [v for v in samples[side].get(key, []) if isinstance(v, (int, float))]

    def median(side, key):
        found = values(side, key)
        return statistics.median(found) if found else None

    def best(side, key, relation):
        found = values(side, key)
        if not found:
            return None
        # Lower is better for times and memory, higher for rates: the best round shows the cost
        # when nothing else on the machine got in the way.
        return min(found) if relation == "<=" else max(found)

    print("\nmedians over", args.rounds, "rounds:")
    verdicts = {}
    for key, (relation, goal, kind, bare_key) in GOALS.items():
        bare_key = bare_key or key
        bare, product = median("bare", bare_key), median("product", key)
        if bare is None or product is None:
            continue
        if kind == "ratio":
            value = product / bare
            ok = value <= goal if relation == "<=" else value >= goal
            shown = f"product/bare {value:.3f} (goal {relation} {goal})"
        else:
            value = product - bare
            ok = value <= goal
            shown = f"product-bare {value:+.1f} (goal {relation} +{goal})"
        bare_best, product_best = best("bare", bare_key, relation), best("product", key, relation)
        best_value = product_best / bare_best if kind == "ratio" else product_best - bare_best
        verdicts[key] = {"bare": bare, "product": product, "value": value, "ok": ok,
                         "bare_best": bare_best, "product_best": product_best, "best_value": best_value}
        print(f"  {key:13} bare {bare:10.1f}  product {product:10.1f}  {shown}  {'ok' if ok else 'MISSED'}"
              f"   (best rounds: {bare_best:.1f} vs {product_best:.1f}, {best_value:.3f})")
    for key in ("scheme_rtt_us", "relay_rtt_us", "gated_rtt_us", "call_during_upload_ms", "upload_512mib_ms"):
        for side in ("bare", "product"):
            if median(side, key) is not None:
                print(f"  {key:13} {side} {median(side, key):.1f}")
    for side, key, what in (("bare", "payload_configs", "bare payload pipeline, per chunk x in flight"),
                            ("bare", "save_configs", "bare 512 MiB pipeline, per chunk x in flight"),
                            ("bare", "download_mechanisms", "bare native -> page"),
                            ("product", "download_mechanisms", "product native -> page")):
        if not samples[side].get(key):
            continue
        rates = {}
        for run in samples[side][key]:
            for name, rate in run.items():
                rates.setdefault(name, []).append(rate)
        print(f"  {what}, median MB/s:", {name: round(statistics.median(r)) for name, r in rates.items()})
    for key in ("download_replies", "download_reads"):
        if samples["bare"].get(key):
            print(f"  bare {key}: {samples['bare'][key][-1]}")
    if args.json:
        with open(args.json, "w") as out:
            json.dump({"samples": samples, "verdicts": verdicts}, out, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
