"""The NE linker (win16/ne_link.py) run on small fixtures, and its output read
back field by field with win16/ne_dump.py."""

import os
import struct
import subprocess
import sys
import tempfile
import unittest

WIN16 = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "win16")
sys.path.insert(0, WIN16)
import ne_dump  # noqa: E402


def res_entry(rtype, name, flags, data):
    def rid(v):
        return b"\xff" + struct.pack("<H", v) if isinstance(v, int) else v + b"\0"
    return rid(rtype) + rid(name) + struct.pack("<HI", flags, len(data)) + data


def fixups(*records):
    return b"".join(struct.pack("<HHHH", *r) for r in records)


class Linked:
    """A temporary folder with fixture files; link() runs ne_link.py there."""

    def __init__(self, test):
        self.dir = tempfile.TemporaryDirectory()
        test.addCleanup(self.dir.cleanup)
        self.out = self.path("out.exe")

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)

    def link(self, code, data, fixup_bytes=b"", modules="KERNEL,USER,GDI", extra=(), data_min=None,
             heap=0x400, stack=0x2000, entry=0):
        args = [sys.executable, os.path.join(WIN16, "ne_link.py"), "--out", self.out, "--name", "TINY",
                "--desc", "Tiny test program", "--code16", self.write("code.bin", code),
                "--data", self.write("data.bin", data),
                "--data-min", str(len(data) if data_min is None else data_min), "--heap", str(heap),
                "--stack", str(stack), "--entry", str(entry), "--fixups", self.write("fix.bin", fixup_bytes),
                "--modules", modules, *extra]
        return subprocess.run(args, capture_output=True, text=True)

    def read(self):
        with open(self.out, "rb") as f:
            return ne_dump.read_ne(f.read())


class LinkAndReadBack(unittest.TestCase):
    def setUp(self):
        self.t = Linked(self)
        self.code = bytes(range(256)) * 2  # 512 bytes, every place recognisable
        self.data = bytes(16) + b"DGROUP data" + bytes(101)  # 128 bytes
        self.icon = bytes(range(7)) * 9  # 63 bytes: not a whole unit
        self.dialog = b"\x01\x02\x03"
        self.res = (res_entry(14, 1, 0x1030, self.icon) + res_entry(5, b"CONFIGDIALOG", 0x1030, self.dialog)
                    + res_entry(b"TAVIMEL", 7, 0x0c10, b"own type") + res_entry(14, 2, 0x0030, b"second"))
        self.tail = b"\x7fELF-like tail " * 100
        records = fixups(
            (1, 0x10, 1, 91),    # KERNEL.91, three places chained
            (1, 0x40, 1, 91),
            (1, 0x20, 1, 91),
            (1, 0x30, 2, 1),     # USER.1
            (1, 0x50, 0, 2),     # the selector of DGROUP
            (1, 0x1FC, 3, 33),   # GDI.33, the last four bytes of the code
            (2, 0x20, 2, 107),   # a far pointer in DGROUP: USER.107
            (2, 0x30, 0, 1),     # the selector of the code in DGROUP
        )
        result = self.t.link(self.code, self.data, records, data_min=0x400, entry=0x60,
                             extra=["--export", "MAINWNDPROC=0x100", "--export", "CHILDWNDPROC=0x120",
                                    "--export", "TEXTINPUT=0x140", "--export", "CONFIGDIALOG=0x1f0",
                                    "--res", self.t.write("app.res", self.res),
                                    "--tail", self.t.write("tail.bin", self.tail)])
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(self.t.out, "rb") as f:
            self.file = f.read()
        self.ne = ne_dump.read_ne(self.file)

    def test_stub_and_header(self):
        self.assertEqual(self.file[:2], b"MZ")
        self.assertEqual(struct.unpack_from("<I", self.file, 0x3C)[0], self.ne["ne_offset"])
        self.assertGreaterEqual(struct.unpack_from("<H", self.file, 0x18)[0], 0x40)  # a new-style header
        h = self.ne["header"]
        expected = dict(magic="NE", linker_version=5, linker_revision=10, crc=0, flags=0x0302, autodata=2,
                        heap=0x400, stack=0x2000, ip=0x60, cs=1, sp=0, ss=2, segment_count=2, module_count=3,
                        movable_entries=0, align_shift=4, resource_segments=4, target_os=2, other_flags=0,
                        gangload_offset=0, gangload_size=0, min_swap_area=0, windows_version=0x030A)
        self.assertEqual({k: h[k] for k in expected}, expected)
        # The tables follow one another in the order the loader reads them.
        order = ["segment_table", "resource_table", "resident_names", "module_table", "imported_names",
                 "entry_table"]
        self.assertEqual([h[k] for k in order], sorted(h[k] for k in order))
        self.assertEqual(h["segment_table"], 0x40)
        self.assertEqual(h["nonresident_names"], self.ne["ne_offset"] + h["entry_table"] + h["entry_table_size"])
        self.assertEqual(h["nonresident_names_size"], 1 + len("Tiny test program") + 2 + 1)

    def test_segments_and_fixups(self):
        code, data = self.ne["segments"]
        self.assertEqual((code["length"], code["min_alloc"], code["flags"]), (512, 512, 0x0140))
        self.assertEqual((data["length"], data["min_alloc"], data["flags"]), (128, 0x400, 0x0141))
        for seg in (code, data):
            self.assertEqual(seg["offset"] % 16, 0)
            self.assertEqual(seg["sector"] << 4, seg["offset"])
        found = {}
        for seg in (code, data):
            for rel in seg["relocations"]:
                self.assertFalse(rel["additive"])
                target = (rel["module"], rel["ordinal"]) if "module" in rel else ("seg", rel["segment"])
                found[(seg["number"], rel["address_type"], rel["kind"]) + target] = rel["places"]
        self.assertEqual(found, {
            (1, 3, 1, 1, 91): [0x10, 0x20, 0x40],
            (1, 3, 1, 2, 1): [0x30],
            (1, 2, 0, "seg", 2): [0x50],
            (1, 3, 1, 3, 33): [0x1FC],
            (2, 3, 1, 2, 107): [0x20],
            (2, 2, 0, "seg", 1): [0x30],
        })
        # Apart from the places, the images are the input's bytes; the
        # selector half of every far pointer starts as 0.
        for seg, original in ((code, self.code), (data, self.data)):
            expected = bytearray(original)
            for rel in seg["relocations"]:
                for p in rel["places"]:
                    expected[p:p + 2] = seg["data"][p:p + 2]  # the chain's links, checked above
                    if rel["address_type"] == 3:
                        expected[p + 2:p + 4] = bytes(2)
            self.assertEqual(seg["data"], bytes(expected), f"segment {seg['number']}")

    def test_names_and_entries(self):
        self.assertEqual(self.ne["resident_names"],
                         [("TINY", 0), ("MAINWNDPROC", 1), ("CHILDWNDPROC", 2), ("TEXTINPUT", 3), ("CONFIGDIALOG", 4)])
        self.assertEqual(self.ne["nonresident_names"], [("Tiny test program", 0)])
        self.assertEqual(self.ne["modules"], ["KERNEL", "USER", "GDI"])
        self.assertEqual([(e["ordinal"], e["segment"], e["offset"], e["flags"], e["movable"]) for e in self.ne["entries"]],
                         [(1, 1, 0x100, 1, False), (2, 1, 0x120, 1, False), (3, 1, 0x140, 1, False),
                          (4, 1, 0x1F0, 1, False)])

    def test_resources_and_tail(self):
        self.assertEqual(self.ne["resource_shift"], 4)
        got = [(r["type"], r["name"], r["flags"]) for r in self.ne["resources"]]
        # Grouped by type, in the order the types first appear.
        self.assertEqual(got, [(14, 1, 0x1030), (14, 2, 0x0030), (5, "CONFIGDIALOG", 0x1030), ("TAVIMEL", 7, 0x0c10)])
        blobs = [self.icon, b"second", self.dialog, b"own type"]
        ends = [max(s["offset"] + s["length"] + 2 + 8 * len(s["relocations"]) for s in self.ne["segments"])]
        for r, blob in zip(self.ne["resources"], blobs):
            self.assertEqual(r["offset"] % 16, 0)
            self.assertEqual(r["length"], -(-len(blob) // 16) * 16)
            self.assertEqual(r["data"], blob + bytes(r["length"] - len(blob)))
            ends.append(r["offset"] + r["length"])
        spans = sorted((r["offset"], r["offset"] + r["length"]) for r in self.ne["resources"])
        for (_, a_end), (b, _) in zip(spans, spans[1:]):
            self.assertLessEqual(a_end, b)
        self.assertEqual(self.ne["image_end"], max(ends))
        self.assertEqual(self.file[-len(self.tail):], self.tail)
        self.assertEqual(self.ne["tail"], self.tail)

    def test_dump_prints_every_part(self):
        out = subprocess.run([sys.executable, os.path.join(WIN16, "ne_dump.py"), self.t.out],
                             capture_output=True, text=True)
        self.assertEqual(out.returncode, 0, out.stderr)
        for line in ("windows_version          0x30a", "KERNEL.91 (module 1) at 0x0010 0x0020 0x0040",
                     "segment 2:0x0000 at 0x0050", "entry 4: 1:0x01f0 flags 0x01",
                     "type 5 name 'CONFIGDIALOG'", f"{len(self.tail)} bytes after it"):
            self.assertIn(line, out.stdout)


class Layouts(unittest.TestCase):
    def test_one_record_per_fixup_without_chains(self):
        t = Linked(self)
        result = t.link(bytes(64), bytes(32), fixups((1, 4, 1, 91), (1, 12, 1, 91), (2, 16, 1, 91)),
                        extra=["--no-chain"])
        self.assertEqual(result.returncode, 0, result.stderr)
        code, data = t.read()["segments"]
        self.assertEqual([r["places"] for r in code["relocations"]], [[4], [12]])
        self.assertEqual([r["places"] for r in data["relocations"]], [[16]])
        self.assertEqual(struct.unpack_from("<H", code["data"], 4)[0], 0xFFFF)

    def test_segments_of_exactly_64_kb(self):
        t = Linked(self)
        result = t.link(bytes(0x10000), bytes(0x8000), fixups((1, 0xFFFC, 1, 91)), data_min=0x9000, heap=0x1000,
                        stack=0x6000)
        self.assertEqual(result.returncode, 0, result.stderr)
        code, data = t.read()["segments"]
        with open(t.out, "rb") as f:
            f.seek(t.read()["ne_offset"] + 0x40)
            table = f.read(16)
        _, length, _, min_alloc = struct.unpack_from("<HHHH", table, 0)
        self.assertEqual((length, min_alloc), (0, 0))  # 0 in the table is 64 KB
        self.assertEqual((code["length"], code["min_alloc"]), (0x10000, 0x10000))
        self.assertEqual(code["relocations"][0]["places"], [0xFFFC])
        self.assertEqual((data["length"], data["min_alloc"]), (0x8000, 0x9000))

    def test_alignment_grows_for_a_big_file(self):
        t = Linked(self)
        big = bytes(range(251)) * 5000  # 1,255,000 bytes: sectors of 16 bytes end at 1 MB
        result = t.link(bytes(64), bytes(32), extra=["--res", t.write("big.res", res_entry(10, 1, 0x30, big)
                                                                      + res_entry(10, 2, 0x30, b"after"))])
        self.assertEqual(result.returncode, 0, result.stderr)
        ne = t.read()
        self.assertEqual(ne["header"]["align_shift"], 5)
        self.assertEqual(ne["resource_shift"], 5)
        first, second = ne["resources"]
        self.assertEqual(first["data"][:len(big)], big)
        self.assertEqual(second["data"][:5], b"after")
        self.assertGreater(second["offset"], 0x100000)


class Refusals(unittest.TestCase):
    CASES = [
        # name, code size, data size, fixups, extra, overrides, words in the message
        ("fixup past its segment", 64, 32, fixups((1, 62, 1, 91)), [], {}, "outside segment 1"),
        ("selector past the data", 64, 32, fixups((2, 31, 0, 1)), [], {}, "outside segment 2"),
        ("code over 64 KB", 0x10001, 32, b"", [], {}, "over the 65536"),
        ("data over 64 KB", 64, 0x10001, b"", [], {"data_min": 0x10001}, "over the 65536"),
        ("DGROUP with heap and stack over 64 KB", 64, 32, b"", [], {"data_min": 0x8000, "stack": 0x8000},
         "over the 65536"),
        ("data-min below the data", 64, 32, b"", [], {"data_min": 16}, "less than"),
        ("unknown module", 64, 32, fixups((1, 0, 4, 1)), [], {}, "module 4 is unknown"),
        ("internal reference to segment 3", 64, 32, fixups((1, 0, 0, 3)), [], {}, "segment 3"),
        ("fixup in segment 3", 64, 32, fixups((3, 0, 1, 1)), [], {}, "segment 3"),
        ("ordinal 0", 64, 32, fixups((1, 0, 1, 0)), [], {}, "ordinal 0"),
        ("overlapping fixups", 64, 32, fixups((1, 0, 1, 91), (1, 2, 2, 5)), [], {}, "overlap"),
        ("fixup file of odd size", 64, 32, b"\1\0\2\0\1", [], {}, "multiple of 8"),
        ("entry past the code", 64, 32, b"", [], {"entry": 64}, "entry"),
        ("export past the code", 64, 32, b"", ["--export", "MAINWNDPROC=0x40"], {}, "MAINWNDPROC"),
        ("export twice", 64, 32, b"", ["--export", "A=1", "--export", "a=2"], {}, "twice"),
        ("module twice", 64, 32, b"", [], {"modules": "KERNEL,USER,kernel"}, "twice"),
    ]
    RES_CASES = [
        ("truncated resource", res_entry(5, 1, 0x30, b"12345")[:-1], "claims 5 bytes"),
        ("resource header cut short", res_entry(5, 1, 0x30, b"")[:7], "ends inside"),
        ("name without its end", b"\xff\x05\x00NAME", "ends inside"),
        ("resource twice", res_entry(5, b"ABOUT", 0x30, b"1") + res_entry(5, b"about", 0x30, b"2"), "twice"),
    ]

    def refused(self, result, t, words):
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn(words, result.stderr)
        self.assertTrue(result.stderr.startswith("ne_link: "), result.stderr)
        self.assertFalse(os.path.exists(t.out))

    def test_refusals(self):
        for name, code, data, fix, extra, overrides, words in self.CASES:
            with self.subTest(name):
                t = Linked(self)
                self.refused(t.link(bytes(code), bytes(data), fix, extra=extra, **overrides), t, words)

    def test_bad_res_files(self):
        for name, res, words in self.RES_CASES:
            with self.subTest(name):
                t = Linked(self)
                self.refused(t.link(bytes(64), bytes(32), extra=["--res", t.write("bad.res", res)]), t, words)

    def test_dump_refuses_what_is_no_ne_file(self):
        t = Linked(self)
        for name, data in (("empty", b""), ("MZ only", b"MZ" + bytes(0x3E)),
                           ("cut NE header", b"MZ" + bytes(0x3A) + b"\x40\0\0\0NE\5\12")):
            with self.subTest(name):
                out = subprocess.run([sys.executable, os.path.join(WIN16, "ne_dump.py"), t.write("x.exe", data)],
                                     capture_output=True, text=True)
                self.assertEqual(out.returncode, 1)
                self.assertIn("ne_dump: ", out.stderr)


if __name__ == "__main__":
    unittest.main()
