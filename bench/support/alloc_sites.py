#!/usr/bin/env python3
"""Names the call stacks a benchmark prints with RACE_ALLOC_SITES set (see alloc_counter.h).

    RACE_ALLOC_SITES=1 build/release/bench/race/race_manager_bench 2> sites.txt
    bench/support/alloc_sites.py sites.txt [--frames 8]

Each distinct stack is shown with its count, as function and source line per frame (addr2line),
leaving out the allocator's own frames and the C/C++ runtime's.
"""

import argparse
import collections
import re
import subprocess

SKIP = re.compile(r"(^|/)(libc|libstdc\+\+|libgcc_s|ld-linux)[.-]")
SKIP_FUNCTIONS = re.compile(r"^(\(anonymous namespace\)::(Count|RecordSite)|malloc|calloc|realloc|"
                            r"posix_memalign|aligned_alloc|memalign|operator new.*)(\(|$)")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("file")
    parser.add_argument("--frames", type=int, default=8, help="frames shown per stack")
    args = parser.parse_args()

    sites = []  # (count, [(module, offset)])
    for line in open(args.file, errors="replace"):
        m = re.match(r"site \d+: (\d+) allocations", line)
        if m:
            sites.append((int(m.group(1)), []))
            continue
        m = re.match(r"  (\S+) \+0x([0-9a-f]+)$", line)
        if m and sites:
            sites[-1][1].append((m.group(1), int(m.group(2), 16)))

    wanted = collections.defaultdict(set)
    for _, frames in sites:
        for module, offset in frames:
            if not SKIP.search(module):
                wanted[module].add(offset)
    names = {}
    for module, offsets in wanted.items():
        # With -i one address gives the chain of inlined calls, innermost first; one run per
        # address keeps the chains apart.
        for o in sorted(offsets):
            text = subprocess.run(["addr2line", "-f", "-C", "-i", "-e", module, hex(o)], capture_output=True,
                                  text=True).stdout.splitlines()
            names[(module, o)] = [(text[i], text[i + 1].split("/")[-1]) for i in range(0, len(text) - 1, 2)]

    total = sum(c for c, _ in sites)
    print(f"{total} allocations, {len(sites)} distinct stacks")
    for count, frames in sites:
        print(f"\n{count} x")
        shown = 0
        for module, offset in frames:
            if SKIP.search(module):
                continue
            for function, where in names.get((module, offset), [("?", "?")]):
                if SKIP_FUNCTIONS.match(function):
                    continue
                print(f"  {function[:140]}  {where}")
                shown += 1
            if shown >= args.frames:
                break


if __name__ == "__main__":
    main()
