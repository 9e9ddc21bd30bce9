#!/usr/bin/env python3
"""Checks that the README and the pages of docs/ point only at what exists.

  docs_links.py <source root>

Every relative link (``[text](path)``, ``![alt](path)``, with or without a
``#heading``) must name a file of the tree, and its heading one of that
file's headings as a Markdown renderer anchors it. Every path of the tree a
page names (``scripts/bench.sh``, ``setup/engine/recovery/run_undo.h``, a module named
without its extension, a pattern such as ``tests/fuzz/*_fuzz.cpp``) must
exist. Paths below build/ are what a build makes and are not checked.
Prints one line per fault and exits 1 when there is any.
"""
import glob
import os
import re
import sys

TOP_FOLDERS = ("scripts", "tools", "setup", "net", "sys", "ui", "launcher", "product", "skin", "tests",
               "docs", "cmake", "native", ".ci")
LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")
TREE_PATH = re.compile(r"(?<![\w/.\\-])((?:" + "|".join(re.escape(t) for t in TOP_FOLDERS) +
                       r")/[\w.*<>/+-]*)")
MODULE_ENDINGS = ("", ".h", ".cpp", ".py", ".sh", ".cmake")


def pages(root):
    found = [os.path.join(root, "README.md")]
    found += sorted(glob.glob(os.path.join(root, "docs", "*.md")))
    return [p for p in found if os.path.isfile(p)]


def without_code_spans_in_headings(line):
    return line.replace("`", "")


def anchors(path):
    """The anchors a renderer gives the file's headings (lower case, spaces as
    hyphens, punctuation dropped, repeats numbered)."""
    seen = {}
    result = set()
    in_fence = False
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("```"):
                in_fence = not in_fence
                continue
            if in_fence or not line.startswith("#"):
                continue
            title = without_code_spans_in_headings(line.lstrip("#").strip()).lower()
            slug = re.sub(r"[^\w\- ]", "", title).replace(" ", "-")
            count = seen.get(slug, 0)
            seen[slug] = count + 1
            result.add(slug if count == 0 else "%s-%d" % (slug, count))
    return result


def tree_path_exists(root, named):
    named = named.rstrip(".")
    pattern = re.sub(r"<[^>]*>", "*", named)
    if any(c in pattern for c in "*?["):
        return bool(glob.glob(os.path.join(root, pattern)))
    full = os.path.join(root, named)
    return any(os.path.exists(full + ending) for ending in MODULE_ENDINGS)


def check_page(root, page):
    faults = []
    here = os.path.dirname(page)
    shown = os.path.relpath(page, root)
    with open(page, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for number, line in enumerate(lines, 1):
        for target in LINK.findall(line):
            if re.match(r"^[a-z]+:", target):
                continue
            file_part, _, heading = target.partition("#")
            linked = os.path.normpath(os.path.join(here, file_part)) if file_part else page
            if not os.path.exists(linked):
                faults.append("%s:%d: the link %s names no file" % (shown, number, target))
                continue
            if heading and linked.endswith(".md") and heading not in anchors(linked):
                faults.append("%s:%d: the link %s names no heading of %s" %
                              (shown, number, target, os.path.relpath(linked, root)))
        for named in TREE_PATH.findall(line):
            if not tree_path_exists(root, named):
                faults.append("%s:%d: %s is not in the tree" % (shown, number, named.rstrip(".")))
    return faults


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = os.path.abspath(sys.argv[1])
    faults = []
    for page in pages(root):
        faults += check_page(root, page)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
