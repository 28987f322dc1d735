#!/usr/bin/env python3
"""Checks the help pages: every link inside them leads to an anchor that exists,
and the index has the "contents" anchor that the help command opens at.

    scripts/check_help.py [HELP_FOLDER]          (default: data/help of this repository)
"""

import sys
from html.parser import HTMLParser
from pathlib import Path


class Anchors(HTMLParser):
    def __init__(self):
        super().__init__()
        self.targets, self.links = set(), []

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        for key in ("id", "name"):
            if a.get(key):
                self.targets.add(a[key])
        if tag == "a" and a.get("href"):
            self.links.append(a["href"])


def main(args):
    folder = Path(args[0]) if args else Path(__file__).resolve().parent.parent / "data" / "help"
    pages = {}
    for page in sorted(folder.glob("*.html")):
        parser = Anchors()
        parser.feed(page.read_text(encoding="utf-8"))
        pages[page.name] = parser
    problems = []
    if "index.html" not in pages:
        problems.append("index.html is missing")
    elif "contents" not in pages["index.html"].targets:
        problems.append("index.html has no anchor named \"contents\"")
    for name, parser in pages.items():
        for href in parser.links:
            if "://" in href or href.startswith("mailto:"):
                problems.append(f"{name}: external link {href} (the help browser opens none)")
                continue
            file, _, anchor = href.partition("#")
            target = pages.get(file or name)
            if target is None:
                problems.append(f"{name}: link {href} leads to a missing page")
            elif anchor and anchor not in target.targets:
                problems.append(f"{name}: link {href} leads to a missing anchor")
    for p in problems:
        print(p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
