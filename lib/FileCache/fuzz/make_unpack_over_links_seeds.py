#!/usr/bin/env python3
"""Writes the seed corpus of the unpack-over-links fuzzer
(corpus_unpack_over_links/): folder archives whose entries meet the links
that the fuzzer puts in its destination (link_file, link_dir, dangling, self,
sub/link) beside ordinary entries, so that a stop takes back real work."""
import os
import struct
import zlib

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "corpus_unpack_over_links")
os.makedirs(out, exist_ok=True)


def pad(b):
    return b + b"\0" * (-len(b) % 4)


def block(name, header=b"", body=b""):
    return name.ljust(24, b"\0")[:24] + struct.pack(">III", len(header), len(body), 0) + pad(header) + pad(body)


def top():
    hd = b"QZ".ljust(16, b"\0") + struct.pack(">I", 0x56010000) + bytes(range(1, 17))
    return block(b"#HALVEX MBDF" + b"Archive", hd)


END = block(b"#END")


def entry(path, content=b"", k=0, compressed=True, directory=False, readonly=False):
    flags = (0x84 if directory else (0x08 if compressed else 0)) | (0x01 if readonly else 0)
    p = bytes(c ^ k for c in path)
    hd = struct.pack(">HBBI", len(p), 0, k, flags) + p
    if directory or not content:
        return block(b"#FILE", hd)
    x = bytes(c ^ k for c in content)
    return block(b"#FILE", hd, zlib.compress(x, 6) if compressed else x)


def archive(*entries):
    return top() + b"".join(entries) + END


work = [entry(b"new", directory=True), entry(b"new/a.txt", b"made first"), entry(b"plain.txt", b"replaced", k=0x5A),
        entry(b"sub/made.txt", b"beside kept", compressed=False)]
seeds = {
    "ordinary.bin": archive(*work, entry(b"sub/deeper", directory=True), entry(b"sub/deeper/r.txt", b"r", readonly=True)),
    "file_over_link.bin": archive(*work, entry(b"link_file", b"overwrite the secret")),
    "into_linked_folder.bin": archive(*work, entry(b"link_dir/planted.txt", b"planted")),
    "folder_over_link.bin": archive(*work, entry(b"link_dir", directory=True)),
    "dangling.bin": archive(*work, entry(b"dangling", b"made through a dangling link")),
    "through_self.bin": archive(*work, entry(b"self/loop.txt", b"loop")),
    "nested_link.bin": archive(*work, entry(b"sub/link/deep.txt", b"deep", k=0x11)),
    "empty_over_link.bin": archive(*work, entry(b"link_file")),
    "same_path_twice.bin": archive(*work, entry(b"plain.txt", b"second"), entry(b"link_dir/x", b"x")),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
