#!/usr/bin/env python3
"""Generates a product tree for the benchmark's size axis (not a test).

    bench_product.py FOLDER FILES SCALE

FILES files (at least 5) in about FILES * 3 / 50 folders (5,000 files in 300
folders, as real products with locales, resources and plug-ins have), of
about 54 MB in all times SCALE: the reference product's four large files
(the launcher, two packs and a catalogue, 25.4 MB), the rest spread over
small files of varied sizes, half incompressible and half text-like (about
4:1). The same arguments give the same bytes on every machine.
"""
import os
import random
import sys

TOTAL = 54_400_000
LARGE = [  # name, size, text-like
    ("ZanticGC.exe", 2_400_000, False),
    ("data/core.pak", 9_000_000, False),
    ("data/maps/world.pak", 6_000_000, False),
    ("data/cfg/catalog.xml", 8_000_000, True),
]
PER_GROUP = 10  # sub-folders per top-level folder


def text_bytes(rng, count):
    lines = []
    size = 0
    while size < count:
        line = "%s level %d entry %08x state=%d ok\n" % (
            rng.choice(("init", "load", "draw", "sync", "save")), rng.randrange(97), rng.getrandbits(32),
            rng.randrange(13))
        lines.append(line)
        size += len(line)
    return "".join(lines).encode()[:count]


def small_sizes(rng, count, total):
    # Varied sizes (a few KB to a few hundred), scaled to the total left.
    weights = [rng.lognormvariate(0, 1.0) for _ in range(count)]
    factor = total / sum(weights)
    sizes = [max(1, int(w * factor)) for w in weights]
    sizes[-1] += total - sum(sizes)
    return sizes


def main():
    folder, files, scale = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
    if files < len(LARGE) + 1 or scale <= 0:
        sys.exit("bench_product.py: at least %d files and a positive scale" % (len(LARGE) + 1))
    rng = random.Random("corvane-bench-%d" % files)
    small = files - len(LARGE)
    folders = max(1, files * 3 // 50)
    paths = []
    for i in range(folders):
        paths.append("mod%03d/part%02d" % (i // PER_GROUP, i % PER_GROUP))
    large_total = sum(size for _, size, _ in LARGE)
    sizes = small_sizes(rng, small, TOTAL - large_total)
    os.makedirs(folder)
    for name, size, text in LARGE:
        target = os.path.join(folder, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        count = int(size * scale)
        with open(target, "wb") as out:
            out.write(text_bytes(rng, count) if text else rng.randbytes(count))
    for i, size in enumerate(sizes):
        sub = os.path.join(folder, paths[i % folders])
        os.makedirs(sub, exist_ok=True)
        text = i % 2 == 1
        name = "file%05d.%s" % (i, "txt" if text else "bin")
        count = max(1, int(size * scale))
        with open(os.path.join(sub, name), "wb") as out:
            out.write(text_bytes(rng, count) if text else rng.randbytes(count))


if __name__ == "__main__":
    main()
