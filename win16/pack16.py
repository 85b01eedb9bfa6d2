#!/usr/bin/env python3
"""Packs the two links of a 16-bit program into its NE file.

pack16.py --ne-link LINKER --code16 code16.elf --image image.elf --name MODULE
          --desc TEXT --stack BYTES --heap BYTES [--res FILE.res] --out FILE.exe

code16.elf (start-up, gate, import slots, callback entries) gives segment 1,
DGROUP and the fixup records; image.elf (the 32-bit program) is appended
after the NE image with a 12-byte trailer, "T32I", the image's bytes and the
bytes of the block it runs in (image, .bss, heap and stack), which the
start-up reads first.
"""
import argparse
import struct
import subprocess
import sys
import tempfile
from pathlib import Path


def symbols(elf):
    out = subprocess.run(["nm", str(elf)], capture_output=True, text=True, check=True).stdout
    table = {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 3:
            table[parts[2]] = int(parts[0], 16)
    return table


def section(elf, name, to):
    subprocess.run(["objcopy", "-O", "binary", "-j", name, str(elf), str(to)], check=True)
    return Path(to).read_bytes()


def main():
    p = argparse.ArgumentParser()
    for opt in ("--ne-link", "--code16", "--image", "--name", "--desc", "--stack", "--heap", "--out"):
        p.add_argument(opt, required=True)
    p.add_argument("--res")
    args = p.parse_args()
    code16 = Path(args.code16)
    exports_file = code16.parent / "gen" / "exports.txt"
    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        code = section(code16, ".text", tmp / "code.bin")
        data = section(code16, ".data", tmp / "data.bin")
        fixups = section(code16, ".ne_fixups", tmp / "fixups.bin")
        if len(fixups) % 8:
            sys.exit("pack16: the fixup records are not 8 bytes each")
        subprocess.run(["objcopy", "-O", "binary", "-R", ".bss", str(args.image), str(tmp / "image.bin")], check=True)
        image = (tmp / "image.bin").read_bytes()
        sym = symbols(args.image)
        end = sym["__image_end"]
        if len(image) > end or end - len(image) >= 16:
            sys.exit(f"pack16: the image is {len(image)} bytes, its end symbol says {end}")
        image += bytes(end - len(image))  # the alignment after .data
        block = sym["__block_end"]
        (tmp / "tail.bin").write_bytes(image + b"T32I" + struct.pack("<II", len(image), block))
        code_sym = symbols(code16)
        cmd = [sys.executable, args.ne_link, "--out", args.out, "--name", args.name, "--desc", args.desc,
               "--code16", str(tmp / "code.bin"), "--data", str(tmp / "data.bin"),
               "--data-min", str(len(data)), "--heap", str(args.heap), "--stack", str(args.stack),
               "--entry", str(code_sym["start16"]), "--fixups", str(tmp / "fixups.bin"),
               "--modules", (code16.parent / "gen" / "modules.txt").read_text().strip(), "--tail", str(tmp / "tail.bin")]
        for line in exports_file.read_text().split():
            name, _, label = line.partition("=")
            cmd += ["--export", f"{name}={code_sym[label]}"]
        if args.res:
            cmd += ["--res", args.res]
        subprocess.run(cmd, check=True)
    print(f"{args.out}: code {len(code)} bytes, DGROUP {len(data)} bytes, "
          f"32-bit image {len(image)} bytes in a block of {block}")


if __name__ == "__main__":
    main()
