#!/usr/bin/env python3
"""ne_dump.py FILE: reads an NE executable back field by field: the MZ stub,
every header field, the segments with their relocations (chains followed to
every place they patch), the name tables, the module references, the entry
table, the resources, and the bytes after the image.

As a module, read_ne(bytes) gives the same as a dictionary, for tests.
"""

import argparse
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ne_format import *  # noqa: E402,F401,F403


class DumpError(Exception):
    pass


def unpack(fmt, data, offset, what):
    try:
        return struct.unpack_from(fmt, data, offset)
    except struct.error:
        raise DumpError(f"the file ends inside {what} (at {offset:#x})")


def pascal_at(data, offset, what):
    (length,) = unpack("<B", data, offset, what)
    if offset + 1 + length > len(data):
        raise DumpError(f"the file ends inside {what} (at {offset:#x})")
    return data[offset + 1:offset + 1 + length]


def names(data, offset, what):
    """[(name, ordinal)] of a names table, up to its zero length byte."""
    result = []
    while True:
        name = pascal_at(data, offset, what)
        if not name:
            return result
        (ordinal,) = unpack("<H", data, offset + 1 + len(name), what)
        result.append((name.decode("cp932", "replace"), ordinal))
        offset += 3 + len(name)


def chain(image, offset, what):
    """The places a non-additive relocation patches: the words at them link on."""
    places = []
    while offset != CHAIN_END:
        if offset in places or len(places) > len(image):
            raise DumpError(f"{what}: the chain loops at {offset:#06x}")
        if offset + 2 > len(image):
            raise DumpError(f"{what}: the chain leaves the segment at {offset:#06x}")
        places.append(offset)
        (offset,) = struct.unpack_from("<H", image, offset)
    return places


def read_ne(data):
    (magic,) = unpack("<2s", data, 0, "the MZ header")
    if magic != b"MZ":
        raise DumpError("no MZ header")
    (ne_at,) = unpack("<I", data, MZ_LFANEW, "the MZ header")
    header = {}
    for name, fmt, offset in NE_FIELDS:
        (header[name],) = unpack("<" + fmt, data, ne_at + offset, "the NE header")
    if header["magic"] != b"NE":
        raise DumpError(f"no NE header at {ne_at:#x}")
    header["magic"] = "NE"
    shift = header["align_shift"]
    out = {"ne_offset": ne_at, "header": header}
    ends = [ne_at + NE_HEADER_SIZE]

    segments = []
    for i in range(header["segment_count"]):
        at = ne_at + header["segment_table"] + i * SEGMENT_ENTRY.size
        sector, length, flags, min_alloc = unpack("<HHHH", data, at, "the segment table")
        offset = sector << shift
        length = word_size(length) if sector else 0
        seg = {"number": i + 1, "sector": sector, "offset": offset, "length": length, "flags": flags,
               "min_alloc": word_size(min_alloc), "relocations": []}
        if offset + length > len(data):
            raise DumpError(f"segment {i + 1} runs past the end of the file")
        seg["data"] = data[offset:offset + length]
        end = offset + length
        if flags & SEG_RELOCINFO:
            (count,) = unpack("<H", data, end, f"segment {i + 1}'s relocations")
            for r in range(count):
                addr, kind, place, target1, target2 = unpack(
                    "<BBHHH", data, end + 2 + r * RELOCATION.size, f"segment {i + 1}'s relocations")
                rel = {"address_type": addr, "kind": kind & 3, "additive": bool(kind & REL_ADDITIVE),
                       "offset": place}
                if kind & 3 == REL_ORDINAL:
                    rel.update(module=target1, ordinal=target2)
                elif kind & 3 == REL_INTERNAL:
                    rel.update(segment=target1 & 0xFF, target_offset=target2)
                else:
                    rel.update(target1=target1, target2=target2)
                what = f"segment {i + 1}'s relocation {r + 1}"
                rel["places"] = [place] if rel["additive"] else chain(seg["data"], place, what)
                seg["relocations"].append(rel)
            end += 2 + count * RELOCATION.size
        ends.append(end)
        segments.append(seg)
    out["segments"] = segments

    out["resident_names"] = names(data, ne_at + header["resident_names"], "the resident names")
    out["nonresident_names"] = (names(data, header["nonresident_names"], "the non-resident names")
                                if header["nonresident_names_size"] else [])

    modules = []
    for i in range(header["module_count"]):
        (name_at,) = unpack("<H", data, ne_at + header["module_table"] + 2 * i, "the module table")
        modules.append(pascal_at(data, ne_at + header["imported_names"] + name_at, "the imported names")
                       .decode("cp932", "replace"))
    out["modules"] = modules

    entries = []
    at = ne_at + header["entry_table"]
    ordinal = 1
    while True:
        (count,) = unpack("<B", data, at, "the entry table")
        if count == 0:
            break
        (seg_byte,) = unpack("<B", data, at + 1, "the entry table")
        at += 2
        for _ in range(count):
            if seg_byte == 0:
                entries.append({"ordinal": ordinal, "unused": True})
            elif seg_byte == 0xFF:
                flags, _int3f, seg_no, offset = unpack("<BHBH", data, at, "the entry table")
                entries.append({"ordinal": ordinal, "flags": flags, "segment": seg_no, "offset": offset,
                                "movable": True})
                at += 6
            else:
                flags, offset = unpack("<BH", data, at, "the entry table")
                entries.append({"ordinal": ordinal, "flags": flags, "segment": seg_byte, "offset": offset,
                                "movable": False})
                at += 3
            ordinal += 1
    out["entries"] = entries

    resources = []
    res_shift = None
    if header["resource_table"] != header["resident_names"]:
        table = ne_at + header["resource_table"]
        (res_shift,) = unpack("<H", data, table, "the resource table")
        at = table + 2

        def res_id(word):
            if word & RESOURCE_ORDINAL:
                return word & ~RESOURCE_ORDINAL
            return pascal_at(data, table + word, "the resource names").decode("cp932", "replace")

        while True:
            (type_id,) = unpack("<H", data, at, "the resource table")
            if type_id == 0:
                break
            _, count, _ = unpack("<HHI", data, at, "the resource table")
            at += RESOURCE_TYPE.size
            for _ in range(count):
                offset, length, flags, name_id, _, _ = unpack("<HHHHHH", data, at, "the resource table")
                at += RESOURCE_NAME.size
                start, size = offset << res_shift, length << res_shift
                if start + size > len(data):
                    raise DumpError(f"resource {res_id(type_id)} {res_id(name_id)} runs past the end of the file")
                resources.append({"type": res_id(type_id), "name": res_id(name_id), "offset": start,
                                  "length": size, "flags": flags, "data": data[start:start + size]})
                ends.append(start + size)
    out["resource_shift"] = res_shift
    out["resources"] = resources

    image_end = max(ends)
    out["image_end"] = image_end
    out["tail"] = data[image_end:]
    return out


def show(ne, f=sys.stdout):
    h = ne["header"]
    print(f"NE header at {ne['ne_offset']:#x}", file=f)
    for name, _, offset in NE_FIELDS:
        value = h[name]
        print(f"  {offset:#04x} {name:24} {value if isinstance(value, str) else f'{value:#x} ({value})'}", file=f)
    for seg in ne["segments"]:
        print(f"segment {seg['number']}: file {seg['offset']:#x} length {seg['length']} flags {seg['flags']:#06x} "
              f"min alloc {seg['min_alloc']}, {len(seg['relocations'])} relocation records", file=f)
        for rel in seg["relocations"]:
            if "module" in rel:
                module = rel["module"]
                known = ne["modules"][module - 1] if 0 < module <= len(ne["modules"]) else "?"
                target = f"{known}.{rel['ordinal']} (module {module})"
            elif "segment" in rel:
                target = f"segment {rel['segment']}:{rel['target_offset']:#06x}"
            else:
                target = f"{rel['target1']:#06x}:{rel['target2']:#06x}"
            places = " ".join(f"{p:#06x}" for p in rel["places"])
            print(f"  address type {rel['address_type']} kind {rel['kind']}{' additive' if rel['additive'] else ''} "
                  f"-> {target} at {places}", file=f)
    print("resident names: " + ", ".join(f"{n}@{o}" for n, o in ne["resident_names"]), file=f)
    print("non-resident names: " + ", ".join(f"{n}@{o}" for n, o in ne["nonresident_names"]), file=f)
    print("modules: " + ", ".join(f"{i}={m}" for i, m in enumerate(ne["modules"], 1)), file=f)
    for e in ne["entries"]:
        if e.get("unused"):
            print(f"entry {e['ordinal']}: unused", file=f)
        else:
            print(f"entry {e['ordinal']}: {e['segment']}:{e['offset']:#06x} flags {e['flags']:#04x}"
                  f"{' movable' if e['movable'] else ''}", file=f)
    if ne["resource_shift"] is not None:
        print(f"resources (align shift {ne['resource_shift']}):", file=f)
    for r in ne["resources"]:
        print(f"  type {r['type']!r} name {r['name']!r}: file {r['offset']:#x} length {r['length']} "
              f"flags {r['flags']:#06x}", file=f)
    print(f"image ends at {ne['image_end']:#x}; {len(ne['tail'])} bytes after it", file=f)


def main(argv=None):
    p = argparse.ArgumentParser(description="Reads an NE executable back field by field.")
    p.add_argument("file")
    args = p.parse_args(argv)
    try:
        with open(args.file, "rb") as f:
            ne = read_ne(f.read())
    except (OSError, DumpError) as e:
        print(f"ne_dump: {args.file}: {e}", file=sys.stderr)
        return 1
    show(ne)
    return 0


if __name__ == "__main__":
    sys.exit(main())
