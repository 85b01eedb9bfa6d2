#!/usr/bin/env python3
"""ne_link.py: writes a Windows 3.x NE executable of two segments.

Segment 1 is the 16-bit code (--code16, entered at 1:--entry), segment 2 the
automatic data segment DGROUP (--data; the loader gives it --data-min bytes
and puts the stack after them: SS:SP = 2:0). --fixups holds 8-byte records
(WORD segment, WORD offset, WORD module, WORD value): module 1.. is an index
into --modules and value the ordinal, for a 16:16 far pointer to that import;
module 0 makes the word at the offset the selector of segment `value`.
Fixups of one target are chained through the words at their places, as the
loader follows them (--no-chain writes one record per place). --export
NAME=OFFSET exports code offsets in the order given, --res adds the resources
of a 16-bit .RES file, --tail appends a file after the whole image.

Everything it cannot write as asked is refused with a message and exit
status 1, and no file is written.
"""

import argparse
import os
import struct
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ne_format import *  # noqa: E402,F401,F403


class LinkError(Exception):
    pass


def number(text):
    try:
        value = int(text, 0)
    except ValueError:
        raise argparse.ArgumentTypeError(f"not a number: {text}")
    if value < 0:
        raise argparse.ArgumentTypeError(f"negative: {text}")
    return value


def export_arg(text):
    name, sep, offset = text.partition("=")
    if not sep or not name:
        raise argparse.ArgumentTypeError(f"an export is NAME=OFFSET, not {text}")
    return name, number(offset)


def read_file(path, what):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError as e:
        raise LinkError(f"cannot read the {what} {path}: {e.strerror}")


def pascal(name, what):
    """A length-prefixed name, as the NE name tables hold them."""
    raw = name.encode("cp932") if isinstance(name, str) else name
    if not raw or len(raw) > 255:
        raise LinkError(f"the {what} '{name}' must be 1 to 255 bytes long")
    return bytes([len(raw)]) + raw


# --- the .RES file ----------------------------------------------------------

def res_id(data, pos, what):
    """A type or name: 0xFF and a WORD ordinal, or a zero-terminated string."""
    if pos >= len(data):
        raise LinkError(f"the .RES file ends inside a resource's {what} (at byte {pos})")
    if data[pos] == 0xFF:
        if pos + 3 > len(data):
            raise LinkError(f"the .RES file ends inside a resource's {what} (at byte {pos})")
        value = struct.unpack_from("<H", data, pos + 1)[0]
        if value == 0 or value >= RESOURCE_ORDINAL:
            raise LinkError(f"a resource's {what} ordinal {value} at byte {pos} is not 1 to 32767")
        return value, pos + 3
    end = data.find(b"\0", pos)
    if end < 0:
        raise LinkError(f"the .RES file ends inside a resource's {what} (at byte {pos})")
    name = data[pos:end]
    if not name or len(name) > 255:
        raise LinkError(f"a resource's {what} at byte {pos} must be 1 to 255 bytes long")
    return name, end + 1


def parse_res(data):
    """[(type, name, flags, bytes)]: type and name are an ordinal or bytes."""
    resources = []
    pos = 0
    seen = set()
    while pos < len(data):
        start = pos
        rtype, pos = res_id(data, pos, "type")
        name, pos = res_id(data, pos, "name")
        if pos + 6 > len(data):
            raise LinkError(f"the .RES file ends inside the header of the resource at byte {start}")
        flags, size = struct.unpack_from("<HI", data, pos)
        pos += 6
        if pos + size > len(data):
            raise LinkError(f"the resource at byte {start} claims {size} bytes; the .RES file has {len(data) - pos} left")
        key = (rtype, name.upper() if isinstance(name, bytes) else name)
        if key in seen:
            raise LinkError(f"the .RES file has the resource {describe_id(rtype)} {describe_id(name)} twice")
        seen.add(key)
        resources.append((rtype, name, flags, data[pos:pos + size]))
        pos += size
    return resources


def describe_id(value):
    return f"#{value}" if isinstance(value, int) else "'" + value.decode("cp932", "replace") + "'"


# --- the tables -------------------------------------------------------------

def fixup_records(data, segments, modules):
    """The fixups grouped by place and target, checked against the segments."""
    if len(data) % 8:
        raise LinkError(f"the fixup file's size {len(data)} is not a multiple of 8 bytes")
    fixups = []
    for i in range(0, len(data), 8):
        seg, offset, module, value = struct.unpack_from("<HHHH", data, i)
        n = i // 8 + 1
        if seg not in (1, 2):
            raise LinkError(f"fixup {n}: segment {seg} is not 1 (code) or 2 (data)")
        if module == 0:
            if value not in (1, 2):
                raise LinkError(f"fixup {n}: an internal reference to segment {value}, which is not 1 or 2")
            kind = ADDR_SELECTOR
        elif module <= len(modules):
            if value == 0:
                raise LinkError(f"fixup {n}: ordinal 0 of {modules[module - 1]} is no entry point")
            kind = ADDR_FARPTR
        else:
            raise LinkError(f"fixup {n}: module {module} is unknown; --modules names {len(modules)}")
        size = ADDR_SIZE[kind]
        if offset + size > len(segments[seg - 1]):
            raise LinkError(f"fixup {n}: its {size} bytes at {offset:#06x} lie outside segment {seg} "
                            f"({len(segments[seg - 1])} bytes)")
        fixups.append((seg, offset, kind, module, value, n))
    for seg in (1, 2):
        places = sorted((f[1], f[1] + ADDR_SIZE[f[2]], f[5]) for f in fixups if f[0] == seg)
        for (a, a_end, an), (b, _, bn) in zip(places, places[1:]):
            if b < a_end:
                raise LinkError(f"fixups {an} and {bn} overlap at {b:#06x} in segment {seg}")
    return fixups


def relocations(fixups, segments, chain):
    """Per segment, the relocation records; the chain links go into the images."""
    records = {1: [], 2: []}
    targets = {}
    for seg, offset, kind, module, value, _ in fixups:
        key = (seg, kind, module, value) if chain else (seg, kind, module, value, offset)
        targets.setdefault(key, []).append(offset)
    for key, places in targets.items():
        seg, kind, module, value = key[:4]
        image = segments[seg - 1]
        places.sort()
        for here, following in zip(places, places[1:] + [CHAIN_END]):
            struct.pack_into("<H", image, here, following)
            if kind == ADDR_FARPTR:
                struct.pack_into("<H", image, here + 2, 0)
        if module:
            records[seg].append(RELOCATION.pack(kind, REL_ORDINAL, places[0], module, value))
        else:
            records[seg].append(RELOCATION.pack(kind, REL_INTERNAL, places[0], value, 0))
    return records


def entry_table(exports):
    """Fixed bundles of segment 1, at most 255 entries each."""
    table = bytearray()
    for start in range(0, len(exports), 255):
        bundle = exports[start:start + 255]
        table += bytes([len(bundle), 1])
        for _, offset in bundle:
            table += struct.pack("<BH", ENTRY_EXPORTED, offset)
    table.append(0)
    return bytes(table)


def names_table(first, rest, what):
    """A resident or non-resident names table: the first with ordinal 0."""
    table = bytearray(pascal(first, what) + struct.pack("<H", 0))
    for ordinal, name in enumerate(rest, 1):
        table += pascal(name, "export") + struct.pack("<H", ordinal)
    table.append(0)
    return bytes(table)


def resource_table(resources, shift, data_offset):
    """The table, and the resources' file offsets, from data_offset on."""
    types = []
    for rtype, name, flags, blob in resources:
        for entry in types:
            if entry[0] == rtype:
                entry[1].append((name, flags, blob))
                break
        else:
            types.append((rtype, [(name, flags, blob)]))
    size = 2 + sum(RESOURCE_TYPE.size + RESOURCE_NAME.size * len(items) for _, items in types) + 2
    strings = bytearray()
    string_at = {}

    def id_word(value):
        if isinstance(value, int):
            return RESOURCE_ORDINAL | value
        if value not in string_at:
            string_at[value] = size + len(strings)
            strings.extend(pascal(value, "resource name"))
        return string_at[value]

    unit = 1 << shift
    table = bytearray(struct.pack("<H", shift))
    placed = []
    offset = data_offset
    for rtype, items in types:
        table += RESOURCE_TYPE.pack(id_word(rtype), len(items), 0)
        for name, flags, blob in items:
            offset = -(-offset // unit) * unit
            units = -(-len(blob) // unit)
            if offset >> shift > 0xFFFF or units > 0xFFFF:
                raise OverflowError
            table += RESOURCE_NAME.pack(offset >> shift, units, flags, id_word(name), 0, 0)
            # Padded to whole units, so that the image ends where the
            # table says its last resource does.
            placed.append((offset, blob + bytes(units * unit - len(blob))))
            offset += units * unit
    table += struct.pack("<H", 0)
    table += strings + b"\0"
    if len(strings) and size + len(strings) > 0xFFFF:
        raise LinkError("the resource names do not fit the resource table")
    return bytes(table), placed


def mz_stub():
    """A DOS header whose program says that Windows is needed, and e_lfanew."""
    message = b"This program needs Windows 3.1 in 386 enhanced mode.\r\n$"
    code = bytes([0x0E, 0x1F, 0xBA, 0x0E, 0x00, 0xB4, 0x09, 0xCD, 0x21, 0xB8, 0x01, 0x4C, 0xCD, 0x21]) + message
    size = MZ_HEADER_SIZE + len(code)
    stub = bytearray(-(-size // 16) * 16)
    struct.pack_into("<2sHHHHHHHHHHHHH", stub, 0, b"MZ", size % 512, -(-size // 512), 0,
                     MZ_HEADER_SIZE // 16, 0, 0xFFFF, 0, 0xB8, 0, 0, 0, MZ_HEADER_SIZE, 0)
    stub[MZ_HEADER_SIZE:MZ_HEADER_SIZE + len(code)] = code
    struct.pack_into("<I", stub, MZ_LFANEW, len(stub))
    return bytes(stub)


# --- the whole file ---------------------------------------------------------

def layout(args, segments, records, resources, shift):
    stub = mz_stub()
    ne_at = len(stub)
    code, data = segments
    resident = names_table(args.name, [name for name, _ in args.export], "module name")
    nonresident = names_table(args.desc, [], "description")
    entries = entry_table(args.export)
    module_table = bytearray()
    imported = bytearray(b"\0")
    for module in args.modules:
        module_table += struct.pack("<H", len(imported))
        imported += pascal(module, "module")

    seg_table_at = NE_HEADER_SIZE
    res_table_at = seg_table_at + SEGMENT_ENTRY.size * 2
    # The resource table's size does not depend on where the data goes.
    res_table, _ = resource_table(resources, shift, 0) if resources else (b"", [])
    resident_at = res_table_at + len(res_table)
    module_at = resident_at + len(resident)
    imported_at = module_at + len(module_table)
    entry_at = imported_at + len(imported)
    nonresident_at = ne_at + entry_at + len(entries)

    unit = 1 << shift
    pos = nonresident_at + len(nonresident)
    body = []  # (file offset, bytes)
    seg_entries = []
    for number, image in ((1, code), (2, data)):
        pos = -(-pos // unit) * unit
        if pos >> shift > 0xFFFF:
            raise OverflowError
        relocs = records[number]
        flags = SEG_PRELOAD | (SEG_DATA if number == 2 else 0) | (SEG_RELOCINFO if relocs else 0)
        min_alloc = len(code) if number == 1 else args.data_min
        seg_entries.append(SEGMENT_ENTRY.pack(pos >> shift, size_word(len(image)), flags, size_word(min_alloc)))
        block = bytes(image)
        if relocs:
            block += struct.pack("<H", len(relocs)) + b"".join(relocs)
        body.append((pos, block))
        pos += len(block)
    if resources:
        res_table, placed = resource_table(resources, shift, pos)
        body += placed
        pos = placed[-1][0] + len(placed[-1][1])

    header = bytearray(NE_HEADER_SIZE)
    fields = dict(
        magic=b"NE", linker_version=5, linker_revision=10, entry_table=entry_at, entry_table_size=len(entries),
        crc=0, flags=NE_MULTIPLEDATA | NE_WINDOWS_API, autodata=2, heap=args.heap, stack=args.stack,
        ip=args.entry, cs=1, sp=0, ss=2, segment_count=2, module_count=len(args.modules),
        nonresident_names_size=len(nonresident), segment_table=seg_table_at, resource_table=res_table_at,
        resident_names=resident_at, module_table=module_at, imported_names=imported_at,
        nonresident_names=nonresident_at, movable_entries=0, align_shift=shift, resource_segments=len(resources),
        target_os=TARGET_WINDOWS, other_flags=0, gangload_offset=0, gangload_size=0, min_swap_area=0,
        windows_version=0x030A)
    for name, fmt, offset in NE_FIELDS:
        struct.pack_into("<" + fmt, header, offset, fields[name])

    image = bytearray(stub)
    image += header + b"".join(seg_entries) + res_table + resident + module_table + imported + entries
    image += nonresident
    for offset, block in body:
        image += bytes(offset - len(image))
        image += block
    assert len(image) == pos
    return bytes(image)


def link(args):
    code = bytearray(read_file(args.code16, "16-bit code"))
    data = bytearray(read_file(args.data, "data"))
    if not code:
        raise LinkError(f"the 16-bit code {args.code16} is empty")
    if len(code) > SEGMENT_LIMIT:
        raise LinkError(f"the 16-bit code is {len(code)} bytes, over the 65536 of a segment")
    if len(data) > SEGMENT_LIMIT:
        raise LinkError(f"the data is {len(data)} bytes, over the 65536 of a segment")
    if args.data_min < len(data):
        raise LinkError(f"--data-min {args.data_min} is less than the data's {len(data)} bytes")
    if args.data_min + args.heap + args.stack > SEGMENT_LIMIT:
        raise LinkError(f"DGROUP ({args.data_min} bytes), the heap ({args.heap}) and the stack ({args.stack}) "
                        "are over the 65536 bytes of a segment")
    if args.entry >= len(code):
        raise LinkError(f"the entry {args.entry:#06x} lies outside the 16-bit code ({len(code)} bytes)")
    seen = set()
    for name, offset in args.export:
        if offset >= len(code):
            raise LinkError(f"the export {name}={offset:#06x} lies outside the 16-bit code ({len(code)} bytes)")
        if name.upper() in seen:
            raise LinkError(f"the export {name} is given twice")
        seen.add(name.upper())
    if len(set(m.upper() for m in args.modules)) != len(args.modules) or not all(args.modules):
        raise LinkError(f"--modules {','.join(args.modules)} names a module twice or an empty one")

    segments = (code, data)
    fixups = fixup_records(read_file(args.fixups, "fixup file"), segments, args.modules)
    records = relocations(fixups, segments, not args.no_chain)
    resources = parse_res(read_file(args.res, ".RES file")) if args.res else []
    tail = read_file(args.tail, "tail") if args.tail else b""
    for shift in range(args.align, 16):
        try:
            return layout(args, segments, records, resources, shift) + tail
        except OverflowError:
            continue
    raise LinkError("the file is too big for any alignment")


def main(argv=None):
    p = argparse.ArgumentParser(description="Writes a Windows 3.x NE executable of a code and a data segment.")
    p.add_argument("--out", required=True, help="the NE file to write")
    p.add_argument("--name", required=True, help="the module name (resident name 0)")
    p.add_argument("--desc", required=True, help="the description (non-resident name 0)")
    p.add_argument("--code16", required=True, help="segment 1, the 16-bit code")
    p.add_argument("--data", required=True, help="segment 2, DGROUP's file image")
    p.add_argument("--data-min", required=True, type=number, help="DGROUP's minimum allocation in bytes")
    p.add_argument("--heap", required=True, type=number, help="the local heap in bytes")
    p.add_argument("--stack", required=True, type=number, help="the stack in bytes")
    p.add_argument("--entry", required=True, type=number, help="the start's offset in segment 1")
    p.add_argument("--fixups", required=True, help="the fixup records")
    p.add_argument("--modules", required=True, type=lambda s: s.split(","), help="KERNEL,USER,GDI,...")
    p.add_argument("--export", action="append", default=[], type=export_arg, metavar="NAME=OFFSET",
                   help="an exported entry of segment 1; ordinals follow the order given")
    p.add_argument("--res", help="a 16-bit .RES file")
    p.add_argument("--tail", help="bytes appended after the NE image")
    p.add_argument("--align", type=number, default=4, help="the smallest alignment shift (default 4: 16 bytes)")
    p.add_argument("--no-chain", action="store_true", help="one relocation record per fixup")
    args = p.parse_args(argv)
    if args.align > 15:
        p.error("--align is at most 15")
    try:
        image = link(args)
    except LinkError as e:
        print(f"ne_link: {e}", file=sys.stderr)
        return 1
    folder = os.path.dirname(os.path.abspath(args.out))
    with tempfile.NamedTemporaryFile(dir=folder, delete=False) as f:
        f.write(image)
    os.chmod(f.name, 0o644)
    os.replace(f.name, args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
