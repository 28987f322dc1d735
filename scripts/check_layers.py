#!/usr/bin/env python3
"""Checks that the core's layers depend one way only.

    base <- raster <- files <- stereo <- cursor <- photo

A file in a layer may include headers of its own layer and of the layers before
it, never of a later layer, and nothing of the windows or the command-line tool.
OpenCV belongs to the photograph layer alone: no other layer includes it.
Prints every offending include and exits 1 when there is one.
"""
import pathlib
import re
import sys

LAYERS = ["base", "raster", "files", "stereo", "cursor", "photo"]
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')


def main() -> int:
    core = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src/core")
    faults = []
    files = sorted(p for p in core.rglob("*") if p.suffix in (".h", ".cpp"))
    for path in files:
        layer = path.relative_to(core).parts[0]
        if layer not in LAYERS:
            faults.append(f"{path}: outside the layer folders {', '.join(LAYERS)}")
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = m.group(1)
            if target.startswith(("app/", "cli/")) or target.startswith("QtWidgets") or target in (
                    "QWidget", "QApplication", "QMainWindow"):
                faults.append(f"{path}:{number}: the core includes {target}")
                continue
            if target.startswith("opencv2/") and layer != "photo":
                faults.append(f"{path}:{number}: {layer} includes {target}: OpenCV is for the photo layer only")
                continue
            parts = target.split("/")
            if parts[0] != "core":
                continue
            if len(parts) < 3 or parts[1] not in LAYERS:
                faults.append(f"{path}:{number}: {target} is not in a layer folder")
            elif LAYERS.index(parts[1]) > LAYERS.index(layer):
                faults.append(f"{path}:{number}: {layer} includes {target} of the later layer {parts[1]}")
    for f in faults:
        print(f)
    print(f"{len(files)} files checked, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
