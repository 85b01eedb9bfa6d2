#!/usr/bin/env python3
"""A small NE writer, standing in for win16/ne_link.py until that is there.

Takes the same command line as ne_link.py:
  ne_standin.py --out FILE --name MODULE --desc TEXT --code16 FILE --data FILE
      --data-min BYTES --heap BYTES --stack BYTES --entry OFFSET --fixups FILE
      --modules KERNEL,USER,GDI [--export NAME=OFFSET ...] [--res FILE.res]
      [--tail FILE]
Segment 1 is the code, segment 2 DGROUP; each fixup record of the --fixups
file (WORD segment, offset, module, value) becomes one NE relocation of its
own (an import by ordinal as a 16:16 pointer, or an internal selector).
"""
import argparse
import struct
import sys

SHIFT = 4


def parse_res(data):
    """Entries of a 16-bit .RES file: (type, name, flags, bytes)."""
    def ident(at):
        if data[at] == 0xFF:
            return struct.unpack_from("<H", data, at + 1)[0], at + 3
        end = data.index(b"\0", at)
        return data[at:end].decode("latin-1").upper(), end + 1
    entries, at = [], 0
    while at < len(data):
        rtype, at = ident(at)
        name, at = ident(at)
        flags, size = struct.unpack_from("<HI", data, at)
        at += 6
        entries.append((rtype, name, flags, data[at:at + size]))
        at += size
    return entries


def pascal(text):
    raw = text.encode("latin-1")
    return bytes([len(raw)]) + raw


def align(blob):
    return blob + b"\0" * (-len(blob) % (1 << SHIFT))


def build(args):
    code = open(args.code16, "rb").read()
    data = open(args.data, "rb").read()
    fixups = open(args.fixups, "rb").read() if args.fixups else b""
    modules = [m for m in args.modules.split(",") if m]
    exports = []
    for e in args.export or []:
        name, _, off = e.partition("=")
        exports.append((name.upper(), int(off, 0)))
    resources = parse_res(open(args.res, "rb").read()) if args.res else []
    tail = open(args.tail, "rb").read() if args.tail else b""
    if len(code) > 0xFFFF or len(data) > 0xFFFF:
        sys.exit("ne_standin: a segment is over 64 KB")

    relocs = {1: [], 2: []}
    for i in range(0, len(fixups), 8):
        seg, off, module, value = struct.unpack_from("<4H", fixups, i)
        if module:
            relocs[seg].append(struct.pack("<BBHHH", 3, 1, off, module, value))
        else:
            relocs[seg].append(struct.pack("<BBHBBH", 2, 0, off, value, 0, 0))

    # Tables, in the order they follow the header.
    segtab_len = 2 * 8
    restab = b""
    resdata_order = []
    if resources:
        types = {}
        for r in resources:
            types.setdefault(r[0], []).append(r)
        names = b""
        name_at = {}
        def id_word(v, base):
            nonlocal names
            if isinstance(v, int):
                return 0x8000 | v
            if v not in name_at:
                name_at[v] = len(names)
                names += pascal(v)
            return None  # patched below
        # Fixed part sizes first, so that name offsets are known.
        fixed = 2 + sum(8 + 12 * len(v) for v in types.values()) + 2
        pending = []
        body = struct.pack("<H", SHIFT)
        for t, items in types.items():
            tw = id_word(t, fixed)
            pending.append((len(body), t))
            body += struct.pack("<HHI", tw or 0, len(items), 0)
            for r in items:
                nw = id_word(r[1], fixed)
                resdata_order.append((len(body), r))
                pending.append((len(body) + 6, r[1]))
                body += struct.pack("<HHHHI", 0, 0, r[2] | 0x0030, nw or 0, 0)
        body += struct.pack("<H", 0)
        body = bytearray(body + names + b"\0")
        for at, v in pending:
            if not isinstance(v, int):
                struct.pack_into("<H", body, at, fixed + name_at[v])
        restab = body
    resident = pascal(args.name.upper()) + struct.pack("<H", 0)
    for i, (name, _) in enumerate(exports, 1):
        resident += pascal(name) + struct.pack("<H", i)
    resident += b"\0"
    imported = b"\0"
    modref = b""
    for m in modules:
        modref += struct.pack("<H", len(imported))
        imported += pascal(m)
    entry = b""
    if exports:
        entry = bytes([len(exports), 1]) + b"".join(struct.pack("<BH", 1, off) for _, off in exports)
    entry += b"\0"
    nonres = pascal(args.desc) + struct.pack("<H", 0) + b"\0"

    ne_at = 0x40
    off = 0x40
    segtab = off
    off += segtab_len
    rsrc = off
    off += len(restab)
    resn = off
    off += len(resident)
    mref = off
    off += len(modref)
    impn = off
    off += len(imported)
    entt = off
    off += len(entry)
    nres_abs = ne_at + off
    off += len(nonres)
    file_at = ne_at + off

    out = bytearray(b"MZ" + b"\0" * 0x3A + struct.pack("<I", ne_at))
    header_end = file_at
    body = bytearray()
    def place(blob):
        nonlocal body
        start = header_end + len(body)
        pad = -start % (1 << SHIFT)
        body += b"\0" * pad
        sector = (start + pad) >> SHIFT
        body += blob
        return sector
    code_relocs = struct.pack("<H", len(relocs[1])) + b"".join(relocs[1]) if relocs[1] else b""
    data_relocs = struct.pack("<H", len(relocs[2])) + b"".join(relocs[2]) if relocs[2] else b""
    code_sector = place(code + code_relocs)
    data_sector = place(data + data_relocs)
    res_places = []
    for at, r in resdata_order:
        res_places.append((at, place(align(r[3])), len(align(r[3])) >> SHIFT))
    for at, sector, length in res_places:
        struct.pack_into("<HH", restab, at, sector, length)

    code_flags = 0x0040 | (0x0100 if relocs[1] else 0)
    data_flags = 0x0041 | (0x0100 if relocs[2] else 0)
    segtable = struct.pack("<HHHH", code_sector, len(code) & 0xFFFF, code_flags, len(code) & 0xFFFF)
    segtable += struct.pack("<HHHH", data_sector, len(data) & 0xFFFF, data_flags, int(args.data_min) & 0xFFFF)

    hdr = struct.pack(
        "<2sBBHHIHHHHIIHHHHHHHHIHHHBBHHHH",
        b"NE", 5, 10, entt, len(entry), 0, 0x0302, 2, int(args.heap, 0), int(args.stack, 0),
        (1 << 16) | int(args.entry, 0), (2 << 16) | 0, 2, len(modules), len(nonres),
        segtab, rsrc if restab else resn, resn, mref, impn, nres_abs, 0, SHIFT,
        0, 2, 0, 0, 0, 0, 0x030A)
    assert len(hdr) == 0x40
    out += hdr + segtable + restab + resident + modref + imported + entry + nonres
    assert len(out) == file_at, (len(out), file_at)
    out += body
    out += tail
    return bytes(out)


def main():
    p = argparse.ArgumentParser()
    for opt in ("--out", "--name", "--desc", "--code16", "--data", "--data-min", "--heap", "--stack", "--entry",
                "--fixups", "--modules"):
        p.add_argument(opt, required=True)
    p.add_argument("--export", action="append")
    p.add_argument("--res")
    p.add_argument("--tail")
    args = p.parse_args()
    blob = build(args)
    with open(args.out, "wb") as f:
        f.write(blob)


if __name__ == "__main__":
    main()
