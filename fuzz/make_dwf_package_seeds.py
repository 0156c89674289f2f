#!/usr/bin/env python3
"""Seeds for dwf_package_fuzz from the corpus packages: each whole file, and each as the list of
its XML and W2D entries (the fuzz target stores such lists into a package itself).
Usage: make_dwf_package_seeds.py OUT_DIR [EXTRA_PACKAGE...]"""
import pathlib
import sys
import zipfile

corpus = pathlib.Path(__file__).resolve().parent.parent.parent / 'shared' / 'corpus' / 'dwf'
out = pathlib.Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)
packages = sorted(corpus.glob('*.dwf')) + [pathlib.Path(p) for p in sys.argv[2:]]
for path in packages:
    data = path.read_bytes()
    (out / ('file_' + path.name)).write_bytes(data)
    entries = []
    try:
        z = zipfile.ZipFile(path)
        for info in z.infolist():
            name = info.filename
            # The reader takes the graphics as they are: their first bytes are enough here.
            if name.lower().endswith('.xml'):
                entries.append(name.encode() + b'\n' + z.read(info))
            elif name.lower().endswith('.w2d'):
                entries.append(name.encode() + b'\n' + z.read(info)[:2048])
    except (zipfile.BadZipFile, OSError):
        continue  # the damaged package is a seed as a whole file only
    if entries:
        (out / ('entries_' + path.name)).write_bytes(b'\n====\n'.join(entries))
