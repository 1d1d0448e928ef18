#!/usr/bin/env python3
"""make_asset_tree.py <out dir> <page dir>: writes the benchmark front-end, about 50 MB.

Shaped like a built web application: the start page and its script, some 500 script and style
chunks of compressible text, a few large binaries that compress little (WebAssembly modules,
trained data, fonts), and bench-assets.json listing every other file with its size.
The content is pseudo-random from a fixed seed, so every build makes the same tree."""
import json
import os
import random
import shutil
import sys

out, page = sys.argv[1], sys.argv[2]
rng = random.Random(20261216)
if os.path.isdir(out):
    shutil.rmtree(out)
os.makedirs(os.path.join(out, "assets"))
for name in ("index.html", "bench.js"):
    shutil.copy(os.path.join(page, name), os.path.join(out, name))

words = ["".join(rng.choices("abcdefghijklmnopqrstuvwxyz_$", k=rng.randint(2, 12))) for _ in range(4000)]
punctuation = ["(", ")", "{", "}", ";", ",", ".", "=", "=>", "+", "&&", "||", "\n", " ", "[", "]", ":", "?", "'", '"']


def text(size):
    parts, length = [], 0
    while length < size:
        chunk = rng.choice(words) + rng.choice(punctuation)
        parts.append(chunk)
        length += len(chunk)
    return "".join(parts)[:size].encode()


def binary(size):
    # Random bytes with runs and repeats, about as compressible as WebAssembly and trained data.
    data = bytearray()
    while len(data) < size:
        if rng.random() < 0.3 and len(data) > 4096:
            start = rng.randrange(len(data) - 2048)
            data += data[start:start + rng.randint(64, 2048)]
        else:
            data += rng.randbytes(rng.randint(256, 4096))
    return bytes(data[:size])


files = []
for i in range(3):
    files.append((f"assets/engine-{i}.wasm", binary(4 << 20)))
files.append(("assets/eng.traineddata", binary(6 << 20)))
for i in range(8):
    files.append((f"assets/font-{i}.woff2", binary(160 << 10)))
remaining = 50_000_000 - sum(len(b) for _, b in files)
count = 500
for i in range(count):
    size = max(512, int(remaining / count * rng.lognormvariate(0, 0.9) / 1.5))
    kind = "css" if i % 10 == 0 else "js"
    files.append((f"assets/chunk-{i:03}.{kind}", text(size)))
for name, data in files:
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)

listing = [{"path": name, "size": len(data)} for name, data in files]
listing += [{"path": name, "size": os.path.getsize(os.path.join(out, name))} for name in ("index.html", "bench.js")]
with open(os.path.join(out, "bench-assets.json"), "w") as f:
    json.dump(listing, f)
total = sum(item["size"] for item in listing)
print(f"{len(listing)} files, {total} bytes")
