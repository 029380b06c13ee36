#!/usr/bin/env python3
"""Writes the small seed corpus of the container fuzzer (corpus/)."""
import os
import struct
import zlib

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "corpus")
os.makedirs(out, exist_ok=True)


def pad(b):
    return b + b"\0" * (-len(b) % 4)


def block(name, header=b"", body=b"", reserved=0):
    return (name.ljust(24, b"\0")[:24] + struct.pack(">III", len(header), len(body), reserved)
            + pad(header) + pad(body))


def top(kind=b"Archive"):
    hd = b"QZ".ljust(16, b"\0") + struct.pack(">I", 0x56010000) + bytes(range(1, 17))
    return block(b"#HALVEX MBDF" + kind, hd)


END = block(b"#END")


def file_block(path, content, k=0, compressed=True, directory=False, readonly=False):
    flags = (0x84 if directory else (0x08 if compressed else 0)) | (0x01 if readonly else 0)
    p = bytes(c ^ k for c in path)
    hd = struct.pack(">HBBI", len(p), 0, k, flags) + p
    if directory or not content:
        return block(b"#FILE", hd)
    x = bytes(c ^ k for c in content)
    return block(b"#FILE", hd, zlib.compress(x, 6) if compressed else x)


seeds = {
    "empty.bin": top() + END,
    "tree.bin": top() + file_block(b"sub", b"", directory=True)
    + file_block(b"sub/a.txt", b"hello hello hello", k=0x33) + file_block(b"b.bin", bytes(range(64)), compressed=False) + END,
    # Extracted read-only: the next input must not meet these files.
    "readonly.bin": top() + file_block(b"locked", b"", directory=True, readonly=True)
    + file_block(b"locked/r.txt", b"read only", readonly=True) + file_block(b"r.bin", b"kept", readonly=True) + END,
    "generic.bin": top(b"Scene") + block(b"#MMS FIELD" + b"\0\0Mixing", b"", b"\1\2\3\4\5") + block(b"#OTHER", b"ab", b"cde", 7) + END,
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
