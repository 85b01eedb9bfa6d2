#!/usr/bin/env python3
"""Compiles the program's resource scripts into a Windows 3.1 .RES file.

usage: rc16.py [-I DIR]... [--depfile FILE] -o OUT.res SCRIPT.rc

It knows the part of the resource language that the program's scripts use:
named and numbered resources; ICON and CURSOR from .ico and .cur files;
DIALOG with STYLE, CAPTION, FONT and CONTROL statements; VERSIONINFO with its
fixed fields, BLOCK and VALUE; numbers in decimal and hex, the constant names
of the platform that the scripts use, '|' and a leading '-'; #include of the
project's files and <windows.h>; #define of simple macros (the version
header); #pragma code_page(65001) and #pragma once. Anything else is refused
with its file and line: a statement is never dropped without a word.

The texts are UTF-8 in the scripts and code page 932 in the .RES file, as the
16-bit platform reads them: single bytes and double-byte characters, each
text ended by a zero byte.

Each entry of the .RES file is: the type (0xFF and a WORD ordinal, or a
zero-terminated name), the name (the same forms), a WORD of memory flags, a
DWORD data size, then the data; no padding between entries.

--depfile writes the files read, as a make rule for OUT.res, so that a build
knows when to compile again.
"""
import argparse
import os
import re
import struct
import sys

# Resource types.
RT_CURSOR = 1
RT_ICON = 3
RT_DIALOG = 5
RT_GROUP_CURSOR = 12
RT_GROUP_ICON = 14
RT_VERSION = 16
RT_MANIFEST = 24

# Memory flags as Windows 3.1 programs carry them. The images of icons and
# cursors are discardable and read again when wanted; their directories,
# the dialogs and the version information are never written to (pure).
MOVEABLE = 0x0010
PURE = 0x0020
DISCARDABLE = 0x1000
FLAGS = {
    RT_CURSOR: MOVEABLE | DISCARDABLE,
    RT_ICON: MOVEABLE | DISCARDABLE,
    RT_GROUP_CURSOR: MOVEABLE | PURE | DISCARDABLE,
    RT_GROUP_ICON: MOVEABLE | PURE | DISCARDABLE,
    RT_DIALOG: MOVEABLE | PURE | DISCARDABLE,
    RT_VERSION: MOVEABLE | PURE,
}

WS_POPUP = 0x80000000
WS_CHILD = 0x40000000
WS_VISIBLE = 0x10000000
WS_BORDER = 0x00800000
WS_CAPTION = 0x00C00000
WS_SYSMENU = 0x00080000
DS_SETFONT = 0x0040

# The platform's constant names that the scripts use, after
# #include <windows.h>. The values are the same in the 16- and 32-bit
# platforms.
WINDOWS_H = {
    "WS_POPUP": WS_POPUP,
    "WS_CHILD": WS_CHILD,
    "WS_VISIBLE": WS_VISIBLE,
    "WS_BORDER": WS_BORDER,
    "WS_CAPTION": WS_CAPTION,
    "WS_SYSMENU": WS_SYSMENU,
    "WS_THICKFRAME": 0x00040000,
    "WS_VSCROLL": 0x00200000,
    "WS_HSCROLL": 0x00100000,
    "WS_GROUP": 0x00020000,
    "WS_TABSTOP": 0x00010000,
    "DS_MODALFRAME": 0x0080,
    "DS_SETFONT": DS_SETFONT,
    "IDOK": 1,
    "IDCANCEL": 2,
    "BS_PUSHBUTTON": 0x0000,
    "BS_DEFPUSHBUTTON": 0x0001,
    "SS_LEFT": 0x0000,
    "ES_MULTILINE": 0x0004,
    "ES_AUTOVSCROLL": 0x0040,
    "ES_AUTOHSCROLL": 0x0080,
    "VS_FFI_FILEFLAGSMASK": 0x0000003F,
    "VOS_NT_WINDOWS32": 0x00040004,
    "VOS__WINDOWS16": 0x00000001,
    "VOS_DOS_WINDOWS16": 0x00010001,
    "VFT_APP": 0x00000001,
    "VFT2_UNKNOWN": 0x00000000,
}

# The control classes that the 16-bit dialog template names by one byte.
CONTROL_CLASSES = {"BUTTON": 0x80, "EDIT": 0x81, "STATIC": 0x82, "LISTBOX": 0x83, "SCROLLBAR": 0x84, "COMBOBOX": 0x85}

# The memory options that a statement may name; the compiler gives each type
# its own flags (FLAGS) and takes none of these.
MEMORY_OPTIONS = ("PRELOAD", "LOADONCALL", "FIXED", "MOVEABLE", "DISCARDABLE", "PURE", "IMPURE")

VS_FFI_SIGNATURE = 0xFEEF04BD
VS_FFI_STRUCVERSION = 0x00010000


class RcError(Exception):
    pass


class Token:
    __slots__ = ("kind", "value", "where")

    def __init__(self, kind, value, where):
        self.kind = kind  # "name", "number", "string" or "punct"
        self.value = value
        self.where = where  # "file:line"

    def __repr__(self):
        if self.kind == "string":
            return f'"{self.value}"'
        if self.kind == "number":
            return str(self.value)
        return str(self.value)


def fail(where, message):
    raise RcError(f"{where}: {message}")


# --- reading the scripts ----------------------------------------------------

TOKEN_RE = re.compile(r"""
    (?P<space>\s+)
  | (?P<string>"(?:[^"\n]|"")*")
  | (?P<number>(?:0[xX][0-9A-Fa-f]+|[0-9]+)[A-Za-z_0-9]*)
  | (?P<name>[A-Za-z_][A-Za-z_0-9]*)
  | (?P<punct>[,|\-])
""", re.VERBOSE)


def strip_comments(text, path):
    """Takes out // and /* */ comments, keeping every line end, so that the
    line numbers stay right; a comment mark inside a string is text."""
    out = []
    i, n, line = 0, len(text), 1
    while i < n:
        c = text[i]
        if c == '"':
            j = i + 1
            while j < n and text[j] != "\n":
                if text[j] == '"':
                    if j + 1 < n and text[j + 1] == '"':
                        j += 2
                        continue
                    break
                j += 1
            if j >= n or text[j] != '"':
                fail(f"{path}:{line}", "a text is not closed on its line")
            out.append(text[i:j + 1])
            i = j + 1
        elif text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            if end < 0:
                fail(f"{path}:{line}", "a /* comment is not closed")
            out.append("\n" * text.count("\n", i, end))
            line += text.count("\n", i, end)
            i = end + 2
        else:
            if c == "\n":
                line += 1
            out.append(c)
            i += 1
    return "".join(out)


def tokenize_line(text, where):
    tokens = []
    pos = 0
    while pos < len(text):
        m = TOKEN_RE.match(text, pos)
        if not m:
            fail(where, f"unexpected character {text[pos]!r}")
        pos = m.end()
        kind = m.lastgroup
        value = m.group(kind)
        if kind == "space":
            continue
        if kind == "string":
            body = value[1:-1]
            if "\\" in body:
                fail(where, f"escape sequences in texts are not supported: {value}")
            value = body.replace('""', '"')
        elif kind == "number":
            digits = value
            if re.fullmatch(r"0[xX][0-9A-Fa-f]+", digits):
                value = int(digits, 16)
            elif re.fullmatch(r"[0-9]+", digits):
                value = int(digits, 10)
            else:
                fail(where, f"number {digits!r} is not supported (decimal or 0x hex, without a suffix)")
        tokens.append(Token(kind, value, where))
    return tokens


class Reader:
    """The preprocessor: follows #include, keeps #define macros and gives
    the tokens of every file read, macros expanded."""

    def __init__(self, include_dirs):
        self.include_dirs = include_dirs
        self.macros = {}
        self.windows_h = False
        self.files = []
        self.once = set()
        self.depth = 0

    def find(self, name, where, from_dir):
        """A file named in a script: beside the script that names it, else
        in the -I folders in their order."""
        folders = [from_dir or "."] + self.include_dirs
        for folder in folders:
            path = os.path.join(folder, name)
            if os.path.isfile(path):
                return path
        fail(where, f"cannot find {name!r} (looked in {', '.join(folders)})")

    def read(self, path, where=None):
        real = os.path.realpath(path)
        if real in self.once:
            return []
        if self.depth > 16:
            fail(where, f"{path} is included too deeply (an include loop?)")
        try:
            with open(path, "rb") as f:
                raw = f.read()
        except OSError as e:
            fail(where or path, f"cannot read {path}: {e.strerror}")
        try:
            text = raw.decode("utf-8")
        except UnicodeDecodeError as e:
            fail(path, f"not UTF-8 (byte {e.start})")
        if text.startswith("\ufeff"):
            text = text[1:]
        self.files.append(path)
        text = strip_comments(text, path)
        folder = os.path.dirname(path)
        tokens = []
        self.depth += 1
        for number, line in enumerate(text.split("\n"), 1):
            here = f"{path}:{number}"
            stripped = line.strip()
            if stripped.endswith("\\"):
                fail(here, "lines continued with a backslash are not supported")
            if stripped.startswith("#"):
                tokens += self.directive(stripped[1:].strip(), here, folder, real)
            else:
                tokens += self.expand(tokenize_line(line, here), set())
        self.depth -= 1
        return tokens

    def directive(self, text, where, folder, real):
        word, _, rest = text.partition(" ")
        rest = rest.strip()
        if word == "include":
            m = re.fullmatch(r'"([^"]+)"', rest)
            if m:
                return self.read(self.find(m.group(1), where, folder), where)
            if rest == "<windows.h>":
                self.windows_h = True
                return []
            fail(where, f"#include {rest} is not supported: the project's own files in quotes, or <windows.h>")
        if word == "pragma":
            if re.fullmatch(r"code_page\s*\(\s*65001\s*\)", rest):
                return []
            if rest == "once":
                self.once.add(real)
                return []
            fail(where, f"#pragma {rest} is not supported (the scripts are UTF-8: code_page(65001))")
        if word == "define":
            m = re.fullmatch(r"([A-Za-z_][A-Za-z_0-9]*)(\s+(.*))?", rest)
            if not m or rest[len(m.group(1)):].startswith("("):
                fail(where, f"#define {rest} is not supported: only names for values")
            self.macros[m.group(1)] = tokenize_line(m.group(3) or "", where)
            return []
        fail(where, f"#{word} is not supported")

    def expand(self, tokens, active):
        out = []
        for t in tokens:
            if t.kind == "name" and t.value in self.macros and t.value not in active:
                for m in self.expand(self.macros[t.value], active | {t.value}):
                    out.append(Token(m.kind, m.value, t.where))
            else:
                out.append(t)
        return out


# --- parsing ------------------------------------------------------------------

class Parser:
    def __init__(self, tokens, reader):
        self.tokens = tokens
        self.pos = 0
        self.reader = reader
        self.entries = []  # (type, name, flags, data)
        self.next_image = {RT_ICON: 1, RT_CURSOR: 1}
        self.where_end = tokens[-1].where if tokens else "end of script"

    # The token stream.
    def peek(self):
        return self.tokens[self.pos] if self.pos < len(self.tokens) else None

    def where(self):
        t = self.peek()
        return t.where if t else self.where_end

    def take(self, what):
        t = self.peek()
        if t is None:
            fail(self.where_end, f"the script ends where {what} was expected")
        self.pos += 1
        return t

    def keyword(self, word):
        t = self.peek()
        return t is not None and t.kind == "name" and t.value.upper() == word

    def expect_keyword(self, word):
        t = self.take(word)
        if t.kind != "name" or t.value.upper() != word:
            fail(t.where, f"expected {word}, found {t!r}")

    def expect_comma(self):
        t = self.take("','")
        if t.kind != "punct" or t.value != ",":
            fail(t.where, f"expected ',', found {t!r}")

    def comma(self):
        t = self.peek()
        if t is not None and t.kind == "punct" and t.value == ",":
            self.pos += 1
            return True
        return False

    def string(self, what):
        t = self.take(what)
        if t.kind != "string":
            fail(t.where, f"expected {what} in quotes, found {t!r}")
        return t.value, t.where

    def number(self, what):
        """A number, a constant name, '-' before one, and '|' between them."""
        value = self.term(what)
        while True:
            t = self.peek()
            if t is None or t.kind != "punct" or t.value != "|":
                return value
            self.pos += 1
            value |= self.term(what)

    def term(self, what):
        t = self.take(what)
        if t.kind == "punct" and t.value == "-":
            return -self.term(what)
        if t.kind == "number":
            return t.value
        if t.kind == "name":
            if self.reader.windows_h and t.value in WINDOWS_H:
                return WINDOWS_H[t.value]
            fail(t.where, f"unknown name {t.value} (expected {what})")
        fail(t.where, f"expected {what}, found {t!r}")

    def sized(self, value, bits, signed, what, where):
        low = -(1 << (bits - 1)) if signed else 0
        if not low <= value < (1 << bits):
            fail(where, f"{what} {value} does not fit in {bits} bits")
        return value & ((1 << bits) - 1)

    def word(self, what, signed=True):
        where = self.where()
        return self.sized(self.number(what), 16, signed, what, where)

    def dword(self, what):
        where = self.where()
        return self.sized(self.number(what), 32, True, what, where)

    # Statements.
    def script(self):
        while self.peek() is not None:
            self.statement()
        return self.entries

    def add(self, rtype, name, data, where):
        # The platform finds a resource by its type and name: a second one
        # under both would never be found.
        if any(e[0] == rtype and e[1] == name for e in self.entries):
            fail(where, f"a second resource {name} of type {rtype}")
        self.entries.append((rtype, name, FLAGS[rtype], data))

    def statement(self):
        t = self.take("a resource")
        if t.kind == "number":
            name = self.sized(t.value, 16, False, "resource number", t.where)
        elif t.kind == "name":
            if t.value.upper() in ("STRINGTABLE", "LANGUAGE", "VERSION", "CHARACTERISTICS"):
                fail(t.where, f"{t.value} is not supported")
            # Names are kept in upper case, as the platform looks them up.
            name = t.value.upper()
        else:
            fail(t.where, f"expected a resource name or number, found {t!r}")
        kind = self.take("a resource type")
        if kind.kind == "number":
            if kind.value != RT_MANIFEST:
                fail(kind.where, f"resource type {kind.value} is not supported")
            # The manifest tells Windows XP and later how to treat a 32-bit
            # program; Windows 3.1 has no use for it, so it is left out.
            self.string("the manifest's file name")
            return
        if kind.kind != "name":
            fail(kind.where, f"expected a resource type, found {kind!r}")
        option = self.peek()
        if option is not None and option.kind == "name" and option.value.upper() in MEMORY_OPTIONS:
            fail(option.where, f"memory options such as {option.value} are not supported")
        word = kind.value.upper()
        if word in ("ICON", "CURSOR"):
            self.icon_or_cursor(name, word, t.where)
        elif word == "DIALOG":
            self.add(RT_DIALOG, name, self.dialog(), t.where)
        elif word == "VERSIONINFO":
            self.add(RT_VERSION, name, self.versioninfo(), t.where)
        else:
            fail(kind.where, f"resource type {kind.value} is not supported")

    def icon_or_cursor(self, name, word, where):
        file, file_where = self.string(f"the {word.lower()} file name")
        path = self.reader.find(file, file_where, os.path.dirname(file_where.rsplit(":", 1)[0]))
        self.reader.files.append(path)
        with open(path, "rb") as f:
            try:
                images = read_icon_file(f.read(), 1 if word == "ICON" else 2)
            except RcError as e:
                fail(file_where, f"{path}: {e}")
        image_type = RT_ICON if word == "ICON" else RT_CURSOR
        directory = struct.pack("<HHH", 0, 1 if word == "ICON" else 2, len(images))
        for image in images:
            ordinal = self.next_image[image_type]
            self.next_image[image_type] += 1
            if word == "ICON":
                data = image["dib"]
                directory += struct.pack("<BBBBHHIH", image["width"], image["height"], image["colours"], 0,
                                         image["planes"], image["bits"], len(data), ordinal)
            else:
                # A cursor image starts with its hot spot.
                data = struct.pack("<HH", image["hot_x"], image["hot_y"]) + image["dib"]
                # Width, and the height of the image and its mask together;
                # 0 in the file's byte stands for 256.
                directory += struct.pack("<HHHHIH", image["width"] or 256, (image["height"] or 256) * 2,
                                         image["planes"], image["bits"], len(data), ordinal)
            self.add(image_type, ordinal, data, where)
        self.add(RT_GROUP_ICON if word == "ICON" else RT_GROUP_CURSOR, name, directory, where)

    def dialog(self):
        x = self.word("the dialog's x")
        self.expect_comma()
        y = self.word("the dialog's y")
        self.expect_comma()
        cx = self.word("the dialog's width")
        self.expect_comma()
        cy = self.word("the dialog's height")
        style = None
        caption = None
        font = None
        while not self.keyword("BEGIN"):
            t = self.take("BEGIN")
            if t.kind != "name":
                fail(t.where, f"expected a dialog option or BEGIN, found {t!r}")
            option = t.value.upper()
            if option == "STYLE":
                style = self.dword("the dialog's style")
            elif option == "CAPTION":
                caption = text_bytes(*self.string("the caption"))
            elif option == "FONT":
                size = self.word("the font's point size", signed=False)
                self.expect_comma()
                font = (size, text_bytes(*self.string("the font's face name")))
            else:
                fail(t.where, f"dialog option {t.value} is not supported")
        self.take("BEGIN")
        # As the resource compilers of the platform do: a dialog without a
        # style is a pop-up with a border and a system menu; a caption gives
        # it a caption bar, a font the flag that says a font follows.
        if style is None:
            style = WS_POPUP | WS_BORDER | WS_SYSMENU
        if caption is not None:
            style |= WS_CAPTION
        if font is not None:
            style |= DS_SETFONT
        items = []
        while not self.keyword("END"):
            items.append(self.control())
        self.take("END")
        if len(items) > 255:
            fail(self.where(), "a 16-bit dialog holds at most 255 controls")
        data = struct.pack("<IBhhhh", style, len(items), *signed_words(x, y, cx, cy))
        data += b"\0"  # no menu
        data += b"\0"  # the dialog class
        data += (caption or b"") + b"\0"
        if font is not None:
            data += struct.pack("<H", font[0]) + font[1] + b"\0"
        return data + b"".join(items)

    def control(self):
        t = self.take("CONTROL or END")
        if t.kind != "name" or t.value.upper() != "CONTROL":
            fail(t.where, f"only CONTROL statements are supported in a dialog, found {t!r}")
        text = text_bytes(*self.string("the control's text"))
        self.expect_comma()
        ident = self.word("the control's id")
        self.expect_comma()
        cls, cls_where = self.string("the control's class")
        self.expect_comma()
        style = self.dword("the control's style")
        coords = []
        for what in ("x", "y", "width", "height"):
            self.expect_comma()
            coords.append(self.word(f"the control's {what}"))
        if self.comma():
            fail(self.where(), "extended styles of controls are not supported")
        # A CONTROL is a visible child unless it says otherwise, which this
        # compiler does not take ('NOT').
        style |= WS_CHILD | WS_VISIBLE
        if cls.upper() in CONTROL_CLASSES:
            class_bytes = bytes([CONTROL_CLASSES[cls.upper()]])
        else:
            # Class names are matched without case; stored in upper case
            # as the 32-bit build's compiler stores them.
            class_bytes = text_bytes(cls.upper(), cls_where) + b"\0"
        return (struct.pack("<hhhhHI", *signed_words(*coords), ident, style) + class_bytes + text + b"\0"
                + b"\0")  # no extra bytes

    def versioninfo(self):
        fixed = {"FILEVERSION": (0, 0), "PRODUCTVERSION": (0, 0), "FILEFLAGSMASK": 0, "FILEFLAGS": 0,
                 "FILEOS": 0, "FILETYPE": 0, "FILESUBTYPE": 0}
        while not self.keyword("BEGIN"):
            t = self.take("BEGIN")
            field = t.value.upper() if t.kind == "name" else None
            if field in ("FILEVERSION", "PRODUCTVERSION"):
                parts = [self.word(f"a part of {field}", signed=False)]
                while self.comma():
                    parts.append(self.word(f"a part of {field}", signed=False))
                if len(parts) > 4:
                    fail(t.where, f"{field} has at most four parts")
                parts += [0] * (4 - len(parts))
                fixed[field] = ((parts[0] << 16) | parts[1], (parts[2] << 16) | parts[3])
            elif field in fixed:
                fixed[field] = self.dword(field) & 0xFFFFFFFF
            else:
                fail(t.where, f"expected a VERSIONINFO field or BEGIN, found {t!r}")
        value = struct.pack("<13I", VS_FFI_SIGNATURE, VS_FFI_STRUCVERSION, *fixed["FILEVERSION"],
                            *fixed["PRODUCTVERSION"], fixed["FILEFLAGSMASK"], fixed["FILEFLAGS"], fixed["FILEOS"],
                            fixed["FILETYPE"], fixed["FILESUBTYPE"], 0, 0)
        return version_node(b"VS_VERSION_INFO", value, self.version_children())

    def version_children(self):
        self.expect_keyword("BEGIN")
        children = []
        while not self.keyword("END"):
            t = self.take("BLOCK, VALUE or END")
            word = t.value.upper() if t.kind == "name" else None
            if word == "BLOCK":
                key = text_bytes(*self.string("the block's name"))
                children.append(version_node(key, b"", self.version_children()))
            elif word == "VALUE":
                key = text_bytes(*self.string("the value's name"))
                children.append(version_node(key, self.version_value(t.where), []))
            else:
                fail(t.where, f"expected BLOCK, VALUE or END, found {t!r}")
        self.take("END")
        return children

    def version_value(self, where):
        """A text (its code page 932 bytes and a zero) or a list of WORDs."""
        self.expect_comma()
        t = self.peek()
        if t is not None and t.kind == "string":
            text = text_bytes(*self.string("the value"))
            if self.comma():
                fail(self.where(), "a value is one text or a list of numbers")
            return text + b"\0"
        words = [self.word("a number of the value", signed=False)]
        while self.comma():
            t = self.peek()
            if t is not None and t.kind == "string":
                fail(t.where, "a value is one text or a list of numbers")
            words.append(self.word("a number of the value", signed=False))
        return struct.pack(f"<{len(words)}H", *words)


def signed_words(*values):
    return [v - 0x10000 if v >= 0x8000 else v for v in values]


def text_bytes(text, where):
    try:
        data = text.encode("cp932")
    except UnicodeEncodeError as e:
        fail(where, f"{text[e.start:e.end]!r} has no code page 932 form")
    if b"\0" in data:
        fail(where, "a text holds a zero byte")
    return data


def align4(data):
    return data + b"\0" * (-len(data) % 4)


def version_node(key, value, children):
    """One node of the 16-bit version information: WORD length, WORD value
    length, the key in single bytes with its zero, the value and the
    children, each of these starting at a multiple of four bytes from the
    resource's start (every node starts at one). The length counts no
    padding after the node's own last byte."""
    body = align4(struct.pack("<HH", 0, len(value)) + key + b"\0") + value
    for child in children:
        body = align4(body) + child
    if len(body) > 0xFFFF:
        raise RcError(f"the version block {key.decode('cp932')} is over 64 KB")
    return struct.pack("<H", len(body)) + body[2:]


def read_icon_file(data, kind):
    """The images of an .ico (kind 1) or .cur (kind 2) file, each a
    BITMAPINFOHEADER image, with its directory fields."""
    what = "icon" if kind == 1 else "cursor"
    if len(data) < 6:
        raise RcError(f"cut short: no {what} directory")
    reserved, got, count = struct.unpack_from("<HHH", data, 0)
    if reserved != 0 or got != kind:
        raise RcError(f"not an {what} file" if kind == 1 else f"not a {what} file")
    if count == 0:
        raise RcError("holds no image")
    if len(data) < 6 + 16 * count:
        raise RcError("cut short in its directory")
    images = []
    for i in range(count):
        width, height, colours, _, field1, field2, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        if offset + size > len(data) or size < 40:
            raise RcError(f"image {i + 1} lies outside the file")
        dib = data[offset:offset + size]
        header, _, _, planes, bits = struct.unpack_from("<IiiHH", dib, 0)
        if header != 40:
            # A PNG image, or a format older than Windows 3.0: the 16-bit
            # platform reads neither.
            raise RcError(f"image {i + 1} is not a device-independent bitmap")
        # An icon's directory may leave planes and bits per pixel 0 for the
        # image's header to tell; a cursor's holds its hot spot there.
        image = {"width": width, "height": height, "colours": colours, "dib": dib, "planes": planes, "bits": bits}
        if kind == 1:
            image["planes"], image["bits"] = field1 or planes, field2 or bits
        else:
            image["hot_x"], image["hot_y"] = field1, field2
        images.append(image)
    return images


# --- the .RES file ----------------------------------------------------------

def name_or_ordinal(value):
    if isinstance(value, int):
        return b"\xff" + struct.pack("<H", value)
    return value.encode("ascii") + b"\0"


def res_bytes(entries):
    out = b""
    for rtype, name, flags, data in entries:
        out += name_or_ordinal(rtype) + name_or_ordinal(name) + struct.pack("<HI", flags, len(data)) + data
    return out


def compile_script(path, include_dirs):
    """The .RES bytes of a script and the files read for them."""
    reader = Reader(include_dirs)
    tokens = reader.read(path)
    entries = Parser(tokens, reader).script()
    return res_bytes(entries), reader.files


def main(argv):
    parser = argparse.ArgumentParser(description="Compiles resource scripts into a Windows 3.1 .RES file.")
    parser.add_argument("-I", dest="include", action="append", default=[], metavar="DIR",
                        help="a folder to look in for included and named files")
    parser.add_argument("-o", dest="out", required=True, metavar="OUT.res")
    parser.add_argument("--depfile", metavar="FILE", help="write the files read as a make rule")
    parser.add_argument("script")
    args = parser.parse_args(argv)
    try:
        data, files = compile_script(args.script, args.include)
    except RcError as e:
        print(f"rc16: {e}", file=sys.stderr)
        return 1
    # Written whole or not at all, so that a failed run leaves no .RES file
    # that a build would take for a good one.
    part = args.out + ".part"
    with open(part, "wb") as f:
        f.write(data)
    os.replace(part, args.out)
    if args.depfile:
        def quoted(p):
            return p.replace(" ", "\\ ")
        with open(args.depfile, "w", encoding="utf-8") as f:
            f.write(f"{quoted(args.out)}: " + " ".join(quoted(p) for p in dict.fromkeys(files)) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
