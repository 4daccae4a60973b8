#!/usr/bin/env python3
"""The links of the README, HACKING.md, CHANGELOG.md and the pages under docs/ lead somewhere:
each relative link names a file of the sources, and each #anchor a heading of the page it
names (as the forge makes anchors of headings). usage: docs_links_test.py SOURCE"""
import pathlib
import re
import sys

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")


def anchor(heading):
    """A heading's anchor: lower case, without punctuation, blanks as hyphens."""
    text = re.sub(r"[`*_]", "", heading).strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(page):
    found, counts, fenced = set(), {}, False
    for line in page.read_text(encoding="utf-8").splitlines():
        if line.startswith("```"):
            fenced = not fenced
        m = None if fenced else HEADING.match(line)
        if m:
            name = anchor(m.group(2))
            n = counts.get(name, 0)
            counts[name] = n + 1
            found.add(name if n == 0 else f"{name}-{n}")
    return found


def main():
    source = pathlib.Path(sys.argv[1]).resolve()
    pages = [source / "README.md", source / "HACKING.md", source / "CHANGELOG.md"]
    pages += sorted((source / "docs").glob("*.md"))
    faults, links = [], 0
    for page in pages:
        if not page.exists():
            faults.append(f"{page.relative_to(source)} is missing")
            continue
        text = page.read_text(encoding="utf-8")
        text = re.sub(r"`[^`\n]*`", "", text)  # code is no link
        for number, line in enumerate(text.splitlines(), 1):
            for target in LINK.findall(line):
                if re.match(r"^[a-z]+:", target):
                    continue  # an address of the web
                links += 1
                path, _, name = target.partition("#")
                there = (page.parent / path).resolve() if path else page
                where = f"{page.relative_to(source)}:{number}: ({target})"
                if not there.exists():
                    faults.append(f"{where}: no file {path}")
                elif name and (there.suffix != ".md" or name not in anchors(there)):
                    faults.append(f"{where}: no heading #{name} in {there.relative_to(source)}")
    for fault in faults:
        print(f"FAIL: {fault}", file=sys.stderr)
    if faults:
        return 1
    print(f"docs: {links} links in {len(pages)} pages, each leading somewhere")
    return 0


if __name__ == "__main__":
    sys.exit(main())
