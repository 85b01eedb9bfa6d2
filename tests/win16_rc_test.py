#!/usr/bin/env python3
"""The 16-bit resource compiler (win16/rc16.py) on the program's own scripts:
the .RES file read back entry by entry, every dialog field by field, the icon
and cursor against the files they come from, the version information node
by node; the dialogs and versions compared with what windres makes of the
same scripts for the 32-bit program; and the refusals of what the compiler
does not take, each with its file and line.

Run by tests/win16_rc_test.sh; needs python3, and windres for the comparison.
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RC16 = os.path.join(ROOT, "win16", "rc16.py")
WINDRES = "i686-w64-mingw32-windres"

RT_CURSOR, RT_ICON, RT_DIALOG, RT_GROUP_CURSOR, RT_GROUP_ICON, RT_VERSION = 1, 3, 5, 12, 14, 16
CLASS_NAMES = {0x80: "button", 0x81: "edit", 0x82: "static", 0x83: "listbox", 0x84: "scrollbar", 0x85: "combobox"}
DS_SETFONT = 0x40


def run_rc16(script, out, *extra, include=()):
    args = [sys.executable, RC16, "-o", out]
    for folder in include:
        args += ["-I", folder]
    return subprocess.run(args + list(extra) + [script], capture_output=True, text=True)


# --- readers of the 16-bit formats ---------------------------------------------

class Cursor:
    """Reads a byte string from the front, failing on a read past its end."""

    def __init__(self, data, pos=0):
        self.data, self.pos = data, pos

    def take(self, fmt):
        size = struct.calcsize(fmt)
        if self.pos + size > len(self.data):
            raise AssertionError(f"read past the end at {self.pos}")
        values = struct.unpack_from(fmt, self.data, self.pos)
        self.pos += size
        return values if len(values) > 1 else values[0]

    def sz(self):
        end = self.data.index(b"\0", self.pos)
        text, self.pos = self.data[self.pos:end], end + 1
        return text

    def name_or_ordinal(self):
        if self.data[self.pos] == 0xFF:
            self.pos += 1
            return self.take("<H")
        return self.sz().decode("ascii")

    def done(self):
        return self.pos == len(self.data)


def read_res16(data):
    """[(type, name, flags, data)] of a 16-bit .RES file; every byte used."""
    c, entries = Cursor(data), []
    while not c.done():
        rtype, name = c.name_or_ordinal(), c.name_or_ordinal()
        flags, size = c.take("<HI")
        entries.append((rtype, name, flags, c.data[c.pos:c.pos + size]))
        if c.pos + size > len(data):
            raise AssertionError(f"entry {rtype}/{name} runs past the file")
        c.pos += size
    return entries


def read_dialog16(data):
    c = Cursor(data)
    d = {}
    d["style"], count, d["x"], d["y"], d["cx"], d["cy"] = c.take("<IBhhhh")
    d["menu"], d["class"], d["caption"] = c.sz(), c.sz(), c.sz()
    d["font"] = (c.take("<H"), c.sz()) if d["style"] & DS_SETFONT else None
    d["controls"] = []
    for _ in range(count):
        x, y, cx, cy, ident, style = c.take("<hhhhHI")
        if c.data[c.pos] & 0x80:
            cls = CLASS_NAMES[c.take("<B")]
        else:
            cls = "string:" + c.sz().decode("cp932")
        text = c.sz()
        extra = c.take("<B")
        c.pos += extra
        d["controls"].append((x, y, cx, cy, ident, style, cls, text))
    assert c.done(), "bytes after the last control"
    return d


def read_version16(data, pos=0, end=None):
    """A version node as (key, value, children); checks the alignment of
    each part and that the children fill the node."""
    c = Cursor(data, pos)
    length, value_length = c.take("<HH")
    assert pos % 4 == 0, f"a node starts at {pos}"
    end_of_node = pos + length
    assert end_of_node <= (end if end is not None else len(data)), "a node runs past its parent"
    key = c.sz().decode("cp932")
    c.pos += -c.pos % 4
    value = data[c.pos:c.pos + value_length]
    c.pos += value_length
    children = []
    while True:
        last_end = c.pos
        c.pos += -c.pos % 4
        if c.pos >= end_of_node:
            break
        children.append(read_version16(data, c.pos, end_of_node))
        c.pos += struct.unpack_from("<H", data, c.pos)[0]
    # The length ends at the node's last byte, padding after it not counted.
    assert last_end == end_of_node, f"node {key} is {length} bytes long but ends at {last_end - pos}"
    return key, value, children


# --- readers of windres's 32-bit formats, for the comparison ---------------------

def read_res32(data):
    out, pos = {}, 0
    while pos < len(data):
        size, header = struct.unpack_from("<II", data, pos)
        c = Cursor(data, pos + 8)

        def name():
            if struct.unpack_from("<H", data, c.pos)[0] == 0xFFFF:
                c.pos += 4
                return struct.unpack_from("<H", data, c.pos - 2)[0]
            return wide(c)
        rtype, rname = name(), name()
        if size:
            out[(rtype, rname)] = data[pos + header:pos + header + size]
        pos = (pos + header + size + 3) & ~3
    return out


def wide(c):
    text = ""
    while True:
        ch = c.take("<H")
        if ch == 0:
            return text
        text += chr(ch)


def wide_or_ordinal(c, ordinal_names=None):
    if struct.unpack_from("<H", c.data, c.pos)[0] == 0xFFFF:
        c.pos += 2
        ordinal = c.take("<H")
        return ordinal_names[ordinal] if ordinal_names else ordinal
    return wide(c)


def read_dialog32(data):
    c = Cursor(data)
    d = {}
    d["style"], _, count, d["x"], d["y"], d["cx"], d["cy"] = c.take("<IIHhhhh")
    d["menu"], d["class"], d["caption"] = wide_or_ordinal(c), wide_or_ordinal(c), wide(c)
    d["font"] = (c.take("<H"), wide(c)) if d["style"] & DS_SETFONT else None
    d["controls"] = []
    for _ in range(count):
        c.pos += -c.pos % 4
        style, _, x, y, cx, cy, ident = c.take("<IIhhhhH")
        cls = wide_or_ordinal(c, CLASS_NAMES)
        text = wide_or_ordinal(c)
        extra = c.take("<H")
        c.pos += extra
        d["controls"].append((x, y, cx, cy, ident, style, cls, text))
    return d


def read_version32(data, pos=0):
    c = Cursor(data, pos)
    length, value_length, kind = c.take("<HHH")
    key = wide(c)
    c.pos += -c.pos % 4
    size = value_length * 2 if kind == 1 else value_length
    value = data[c.pos:c.pos + size]
    c.pos += size
    children = []
    while True:
        c.pos += -c.pos % 4
        if c.pos >= pos + length:
            break
        children.append(read_version32(data, c.pos))
        c.pos += struct.unpack_from("<H", data, c.pos)[0]
    if kind == 1 and value:
        value = value.decode("utf-16-le").rstrip("\0").encode("cp932") + b"\0"
    return key, value, children


def as_16bit(dialog32):
    """A windres dialog in the terms of the 16-bit reader: texts in code page
    932, no menu and the default class as empty names."""
    d = dict(dialog32)
    d["menu"] = b"" if d["menu"] == "" else d["menu"]
    d["class"] = b"" if d["class"] == "" else d["class"]
    d["caption"] = d["caption"].encode("cp932")
    if d["font"]:
        d["font"] = (d["font"][0], d["font"][1].encode("cp932"))
    d["controls"] = [(*c[:6], c[6].lower() if c[6].lower() in CLASS_NAMES.values() else "string:" + c[6],
                      c[7].encode("cp932")) for c in d["controls"]]
    return d


def project_version():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        m = re.search(r"project\(Tavimel VERSION (\d+)\.(\d+)", f.read())
    return int(m.group(1)), int(m.group(2))


def write_version_header(folder, program):
    """The version header as the 16-bit build makes it, for a program of
    this name."""
    major, minor = project_version()
    with open(os.path.join(ROOT, "shell", "version.h.in"), encoding="utf-8") as f:
        text = f.read()
    for key, value in (("PROJECT_VERSION_MAJOR", major), ("PROJECT_VERSION_MINOR", minor),
                       ("PROJECT_VERSION", f"{major}.{minor}"), ("TAVIMEL_PROGRAM_NAME", program),
                       ("TAVIMEL_FILE_OS", "VOS_DOS_WINDOWS16")):
        text = text.replace(f"@{key}@", str(value))
    with open(os.path.join(folder, "tavimel_version.h"), "w", encoding="utf-8") as f:
        f.write(text)


# --- the program's own scripts --------------------------------------------------

class Built:
    """The program's scripts compiled once: by rc16.py, and by windres."""
    scratch = None


def setUpModule():
    Built.scratch = tempfile.mkdtemp(prefix="rc16-")
    s = Built.scratch
    gen = os.path.join(s, "generated")
    os.mkdir(gen)
    write_version_header(gen, "Tavimel16")
    subprocess.run([sys.executable, os.path.join(ROOT, "resources", "make_images.py"),
                    os.path.join(ROOT, "resources", "tavimel_icon.txt"),
                    os.path.join(ROOT, "resources", "def1_cursor.txt"),
                    os.path.join(s, "tavimel.ico"), os.path.join(s, "def1.cur")], check=True)
    Built.include = [s, gen, ROOT]
    Built.res_path = os.path.join(s, "tavimel.res")
    Built.dep_path = os.path.join(s, "tavimel.d")
    done = run_rc16(os.path.join(ROOT, "resources", "tavimel.rc"), Built.res_path, "--depfile", Built.dep_path,
                    include=Built.include)
    if done.returncode != 0:
        raise AssertionError(f"rc16.py failed: {done.stderr}")
    with open(Built.res_path, "rb") as f:
        Built.res = f.read()
    Built.entries = read_res16(Built.res)
    Built.by_key = {(t, n): (flags, data) for t, n, flags, data in Built.entries}


def tearDownModule():
    shutil.rmtree(Built.scratch, ignore_errors=True)


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


class ProgramResources(unittest.TestCase):
    def test_entries_with_their_names_and_memory_flags_and_no_manifest(self):
        listed = [(t, n, flags) for t, n, flags, _ in Built.entries]
        self.assertEqual(listed, [
            (RT_ICON, 1, 0x1010), (RT_GROUP_ICON, "TAVIMEL", 0x1030),
            (RT_CURSOR, 1, 0x1010), (RT_GROUP_CURSOR, "DEF1", 0x1030),
            (RT_DIALOG, "CONFIG", 0x1030), (RT_DIALOG, "TEXTINPUT", 0x1030),
            (RT_VERSION, 1, 0x0030)])
        # Names are stored as names, ordinals as 0xFF and a word.
        self.assertTrue(Built.res.startswith(b"\xff\x03\x00\xff\x01\x00\x10\x10"))
        self.assertIn(b"\xff\x0e\x00TAVIMEL\x00\x30\x10", Built.res)
        self.assertIn(b"\xff\x05\x00TEXTINPUT\x00\x30\x10", Built.res)

    def test_config_dialog(self):
        d = read_dialog16(Built.by_key[(RT_DIALOG, "CONFIG")][1])
        # WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, and
        # DS_SETFONT for the font that follows.
        self.assertEqual(hex(d["style"]), hex(0x80000000 | 0x10000000 | 0x00C00000 | 0x00080000 | 0x80 | 0x40))
        self.assertEqual((d["x"], d["y"], d["cx"], d["cy"]), (0, 0, 209, 43))
        self.assertEqual((d["menu"], d["class"]), (b"", b""))
        self.assertEqual(d["caption"], bytes.fromhex("90dd92e8"))  # 設定
        self.assertEqual(d["font"], (10, b"system"))
        child = 0x40000000 | 0x10000000
        static = child | 0x00020000  # SS_LEFT | WS_GROUP
        edit = child | 0x00800000 | 0x00010000 | 0x0080  # WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL
        seconds = bytes.fromhex("9562")  # 秒
        self.assertEqual(d["controls"], [
            (147, 19, 50, 14, 1, child | 0x00010000 | 0x0001, "button", b"OK"),
            (9, 8, 65, 8, 0xFFFF, static, "static", bytes.fromhex("8349815b8367835a815b83758ad48a75")),
            (9, 24, 49, 8, 0xFFFF, static, "static", bytes.fromhex("88ea8e9e91d294f08e9e8ad4")),
            (83, 5, 36, 14, 1000, edit, "edit", b""),
            (124, 8, 9, 8, 0xFFFF, static, "static", seconds),
            (124, 24, 9, 8, 0xFFFF, static, "static", seconds),
            (83, 21, 36, 14, 1001, edit, "edit", b""),
        ])

    def test_text_input_dialog(self):
        d = read_dialog16(Built.by_key[(RT_DIALOG, "TEXTINPUT")][1])
        self.assertEqual(hex(d["style"]), hex(0x80C40080))  # no font named: no DS_SETFONT
        self.assertEqual((d["x"], d["y"], d["cx"], d["cy"]), (17, -21, 185, 62))
        self.assertEqual(d["caption"], bytes.fromhex("8365834c8358836793fc97cd"))  # テキスト入力
        self.assertIsNone(d["font"])
        self.assertEqual(d["controls"], [
            (1, 3, 146, 57, 301, 0x50B100C4, "edit", b""),
            (150, 11, 33, 14, 302, 0x50010000, "button", bytes.fromhex("ccabddc4")),  # ﾌｫﾝﾄ
            (150, 29, 33, 14, 1, 0x50030001, "button", b"OK"),
            (150, 46, 33, 14, 2, 0x50030000, "button", bytes.fromhex("b7acddbed9")),  # ｷｬﾝｾﾙ
        ])

    def test_icon_is_the_ico_files_image_under_a_directory_that_names_it(self):
        ico = read_file(os.path.join(Built.scratch, "tavimel.ico"))
        size, offset = struct.unpack_from("<II", ico, 14)
        self.assertEqual(Built.by_key[(RT_ICON, 1)][1], ico[offset:offset + size])
        group = Built.by_key[(RT_GROUP_ICON, "TAVIMEL")][1]
        self.assertEqual(struct.unpack("<HHHBBBBHHIH", group), (0, 1, 1, 32, 32, 16, 0, 1, 4, size, 1))

    def test_cursor_is_the_cur_files_image_after_its_hot_spot(self):
        cur = read_file(os.path.join(Built.scratch, "def1.cur"))
        size, offset = struct.unpack_from("<II", cur, 14)
        self.assertEqual(Built.by_key[(RT_CURSOR, 1)][1], struct.pack("<HH", 0, 0) + cur[offset:offset + size])
        group = Built.by_key[(RT_GROUP_CURSOR, "DEF1")][1]
        # Width, and the height of the image and its mask together.
        self.assertEqual(struct.unpack("<7HIH", group), (0, 2, 1, 32, 64, 1, 1, size + 4, 1))

    def test_cursor_hot_spot_comes_from_the_cur_file(self):
        folder = tempfile.mkdtemp(dir=Built.scratch)
        with open(os.path.join(ROOT, "resources", "def1_cursor.txt"), encoding="utf-8") as f:
            picture = f.read().replace("hotspot 0 0", "hotspot 5 9")
        with open(os.path.join(folder, "hand.txt"), "w", encoding="utf-8") as f:
            f.write(picture)
        subprocess.run([sys.executable, os.path.join(ROOT, "resources", "make_images.py"),
                        os.path.join(ROOT, "resources", "tavimel_icon.txt"), os.path.join(folder, "hand.txt"),
                        os.path.join(folder, "i.ico"), os.path.join(folder, "hand.cur")], check=True)
        script = os.path.join(folder, "c.rc")
        with open(script, "w", encoding="utf-8") as f:
            f.write('HAND CURSOR "hand.cur"\n')
        out = os.path.join(folder, "c.res")
        self.assertEqual(run_rc16(script, out).returncode, 0)
        entries = read_res16(read_file(out))
        self.assertEqual(entries[0][:2], (RT_CURSOR, 1))
        self.assertEqual(struct.unpack_from("<HH", entries[0][3]), (5, 9))

    def test_version_information(self):
        key, fixed, children = read_version16(Built.by_key[(RT_VERSION, 1)][1])
        self.assertEqual(key, "VS_VERSION_INFO")
        major, minor = project_version()
        self.assertEqual(struct.unpack("<13I", fixed), (
            0xFEEF04BD, 0x00010000, major << 16 | minor, 0, major << 16 | minor, 0,
            0x3F, 0, 0x00010001, 1, 0, 0, 0))  # VOS_DOS_WINDOWS16
        self.assertEqual([c[0] for c in children], ["StringFileInfo", "VarFileInfo"])
        self.assertEqual(children[0][1], b"")
        (table,) = children[0][2]
        self.assertEqual(table[0], "041103A4")
        version = f"{major}.{minor}".encode()
        self.assertEqual([(k, v) for k, v, _ in table[2]], [
            ("FileDescription", bytes.fromhex("546176696d656c2083668358834e83678362837682cc9574e2b3") + b"\0"),
            ("FileVersion", version + b"\0"),
            ("InternalName", b"Tavimel\0"),
            ("OriginalFilename", b"Tavimel16.exe\0"),
            ("ProductName", b"Tavimel\0"),
            ("ProductVersion", version + b"\0"),
        ])
        self.assertEqual(children[1][2], [("Translation", bytes.fromhex("1104a403"), [])])

    def test_version_node_layout_in_bytes(self):
        data = Built.by_key[(RT_VERSION, 1)][1]
        # WORD length, WORD value length, then the key at once: no type word.
        self.assertEqual(struct.unpack_from("<HH", data), (len(data), 52))
        self.assertEqual(data[4:20], b"VS_VERSION_INFO\0")
        self.assertEqual(struct.unpack_from("<I", data, 20)[0], 0xFEEF04BD)
        # A text value: its key is padded to four bytes, and its length
        # counts the text's zero, not the padding after it.
        at = data.index(b"InternalName\0") - 4
        self.assertEqual(at % 4, 0)
        self.assertEqual(struct.unpack_from("<HH", data, at), (28, 8))
        self.assertEqual(data[at + 4:at + 28], b"InternalName\0\0\0\0Tavimel\0")
        # A value that ends off the four-byte grid: zeros up to the next node.
        at = data.index(b"FileVersion\0") - 4
        version = ("%d.%d" % project_version()).encode() + b"\0"
        self.assertEqual(struct.unpack_from("<HH", data, at), (16 + len(version), len(version)))
        self.assertEqual(data[at + 16:at + 16 + len(version)], version)
        after = at + 16 + len(version)
        self.assertEqual(data[after:after + -after % 4], b"\0" * (-after % 4))
        self.assertEqual(data[after + -after % 4 + 4:][:13], b"InternalName\0")

    def test_depfile_names_every_file_read(self):
        with open(Built.dep_path, encoding="utf-8") as f:
            rule = f.read()
        target, _, files = rule.partition(": ")
        self.assertEqual(target, Built.res_path)
        names = sorted(os.path.basename(p) for p in files.split())
        self.assertEqual(names, ["def1.cur", "dialogs.rc", "tavimel.ico", "tavimel.rc", "tavimel_version.h",
                                 "version.rc"])


@unittest.skipUnless(shutil.which(WINDRES), f"{WINDRES} is not installed")
class SameAsThe32BitProgram(unittest.TestCase):
    """What windres makes of a script and what rc16.py makes of it hold the
    same dialogs and versions, so that the two builds cannot drift apart."""

    def both(self, script):
        out16 = os.path.join(Built.scratch, "both16.res")
        out32 = os.path.join(Built.scratch, "both32.res")
        done = run_rc16(script, out16, include=Built.include)
        self.assertEqual(done.returncode, 0, done.stderr)
        args = [WINDRES, "-O", "res", "-o", out32]
        for folder in Built.include:
            args += ["-I", folder]
        subprocess.run(args + [script], check=True, cwd=ROOT)
        return read_res16(read_file(out16)), read_res32(read_file(out32))

    def assertSameDialogs(self, res16, res32):
        dialogs = [(n, d) for t, n, _, d in res16 if t == RT_DIALOG]
        self.assertEqual(sorted((n for n, _ in dialogs), key=str), sorted((n for t, n in res32 if t == RT_DIALOG), key=str))
        for name, data in dialogs:
            with self.subTest(dialog=name):
                self.assertEqual(read_dialog16(data), as_16bit(read_dialog32(res32[(RT_DIALOG, name)])))

    def test_program_scripts(self):
        res16, res32 = self.both(os.path.join(ROOT, "resources", "tavimel.rc"))
        self.assertSameDialogs(res16, res32)
        self.assertEqual(read_version16(Built.by_key[(RT_VERSION, 1)][1]), read_version32(res32[(RT_VERSION, 1)]))
        for kind in (RT_ICON, RT_CURSOR, RT_GROUP_ICON, RT_GROUP_CURSOR):
            self.assertEqual([d for t, _, _, d in res16 if t == kind], [d for (t, _), d in res32.items() if t == kind])

    def test_defaults_of_dialogs_and_controls(self):
        script = os.path.join(Built.scratch, "defaults.rc")
        with open(script, "w", encoding="utf-8") as f:
            f.write('#pragma code_page(65001)\n#include <windows.h>\n'
                    'PLAIN DIALOG 1, 2, 3, 4\n'
                    'BEGIN\n'
                    '    CONTROL "a", 7, "Button", 0, 1, 2, 3, 4\n'
                    '    CONTROL "b", 8, "MyClass", WS_TABSTOP, -1, -2, 300, 400\n'
                    'END\n'
                    '2 DIALOG 0, 0, 10, 10\n'
                    'CAPTION "c"\n'
                    'BEGIN\n'
                    'END\n'
                    'FONTED DIALOG 0, 0, 10, 10\n'
                    'STYLE DS_MODALFRAME\n'
                    'CAPTION ""\n'
                    'FONT 8, "ＭＳ ゴシック"\n'
                    'BEGIN\n'
                    '    CONTROL "x", -1, "static", SS_LEFT, 0, 0, 1, 1\n'
                    'END\n')
        self.assertSameDialogs(*self.both(script))


class Refusals(unittest.TestCase):
    """What the compiler does not take stops it with the file and line and
    no .RES file."""

    CASES = [
        # (script, line, words of the message)
        ('X MENU\nBEGIN\nEND\n', 1, "resource type MENU is not supported"),
        ('STRINGTABLE\nBEGIN\n1, "a"\nEND\n', 1, "STRINGTABLE is not supported"),
        ('1 23 "x.html"\n', 1, "resource type 23 is not supported"),
        ('D DIALOG 0, 0, 1, 1\nBEGIN\n  LTEXT "a", 1, 0, 0, 1, 1\nEND\n', 3,
         "only CONTROL statements are supported in a dialog"),
        ('D DIALOG 0, 0, 1, 1\nMENU M\nBEGIN\nEND\n', 2, "dialog option MENU is not supported"),
        ('D DIALOG 0, 0, 1, 1\nEXSTYLE 8\nBEGIN\nEND\n', 2, "dialog option EXSTYLE is not supported"),
        ('#include <windows.h>\nD DIALOG 0, 0, 1, 1\nSTYLE WS_POPUP | WS_FANCY\nBEGIN\nEND\n', 3,
         "unknown name WS_FANCY"),
        ('D DIALOG 0, 0, 1, 1\nSTYLE WS_POPUP\nBEGIN\nEND\n', 2, "unknown name WS_POPUP"),
        ('D DIALOG 0, 0, 1, 1\nSTYLE 1 + 2\nBEGIN\nEND\n', 2, "unexpected character '+'"),
        ('D DIALOG 0, 0, 1, 1\nBEGIN\n  CONTROL "a", 1, "BUTTON", 0, 0, 0, 1, 1, 8\nEND\n', 3,
         "extended styles of controls are not supported"),
        ('D DIALOG 0, 0, 70000, 1\nBEGIN\nEND\n', 1, "does not fit in 16 bits"),
        ('D DIALOG 0, 0, 1, 1\nSTYLE 10L\nBEGIN\nEND\n', 2, "number '10L' is not supported"),
        ('D DIALOG 0, 0, 1, 1\nCAPTION "Grüße"\nBEGIN\nEND\n', 2, "'ü' has no code page 932 form"),
        ('D DIALOG 0, 0, 1, 1\nCAPTION "a\\tb"\nBEGIN\nEND\n', 2, "escape sequences in texts are not supported"),
        ('D DIALOG 0, 0, 1, 1\nBEGIN\n  CONTROL "a", 1, "BUTTON", 0, 0, 0, 1, 1\n', 3, "the script ends where"),
        ('#ifdef X\n', 1, "#ifdef is not supported"),
        ('#include <commctrl.h>\n', 1, "#include <commctrl.h> is not supported"),
        ('#pragma code_page(932)\n', 1, "#pragma code_page(932) is not supported"),
        ('#define SQUARE(x) x\n', 1, "only names for values"),
        ('I ICON DISCARDABLE "a.ico"\n', 1, "memory options such as DISCARDABLE are not supported"),
        ('D DIALOG\nPRELOAD 0, 0, 1, 1\nBEGIN\nEND\n', 2, "memory options such as PRELOAD are not supported"),
        ('I ICON "none.ico"\n', 1, "cannot find 'none.ico'"),
        ('D DIALOG 0, 0, 1, 1\nBEGIN\nEND\nd DIALOG 0, 0, 1, 1\nBEGIN\nEND\n', 4, "a second resource D of type 5"),
        ('I ICON "cursor.cur"\n', 1, "not an icon file"),
        ('I CURSOR "short.cur"\n', 1, "image 1 lies outside the file"),
        ('1 VERSIONINFO\nFILEVERSION 1, 2\nBEGIN\n  VALUE "a", "b", 1\nEND\n', 4,
         "a value is one text or a list of numbers"),
        ('1 VERSIONINFO\nFILEVERSION 1, 2, 3, 4, 5\nBEGIN\nEND\n', 2, "FILEVERSION has at most four parts"),
        ('1 VERSIONINFO\nFILEDATE 1\nBEGIN\nEND\n', 2, "expected a VERSIONINFO field or BEGIN"),
        ('1 VERSIONINFO\nBEGIN\n  VALUE "a" "b"\nEND\n', 3, "expected ','"),
    ]

    def test_refusals(self):
        folder = tempfile.mkdtemp(dir=Built.scratch)
        shutil.copy(os.path.join(Built.scratch, "def1.cur"), os.path.join(folder, "cursor.cur"))
        with open(os.path.join(folder, "short.cur"), "wb") as f:
            f.write(read_file(os.path.join(Built.scratch, "def1.cur"))[:100])
        for script, line, words in self.CASES:
            with self.subTest(script=script):
                path = os.path.join(folder, "fixture.rc")
                with open(path, "w", encoding="utf-8") as f:
                    f.write(script)
                out = os.path.join(folder, "fixture.res")
                done = run_rc16(path, out)
                self.assertEqual(done.returncode, 1)
                self.assertIn(f"fixture.rc:{line}: ", done.stderr)
                self.assertIn(words, done.stderr)
                self.assertEqual(os.listdir(folder).count("fixture.res"), 0)

    def test_a_refusal_inside_an_included_file_names_that_file(self):
        folder = tempfile.mkdtemp(dir=Built.scratch)
        with open(os.path.join(folder, "top.rc"), "w", encoding="utf-8") as f:
            f.write('// the top\n#include "inner.rc"\n')
        with open(os.path.join(folder, "inner.rc"), "w", encoding="utf-8") as f:
            f.write('/* two\n lines */ X ACCELERATORS\n')
        done = run_rc16(os.path.join(folder, "top.rc"), os.path.join(folder, "top.res"))
        self.assertEqual(done.returncode, 1)
        self.assertIn("inner.rc:2: resource type ACCELERATORS is not supported", done.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
