#!/usr/bin/env python3
"""Makes the 16-bit program's API declarations and call glue from api.table.

gen_api.py TABLE OUTDIR writes into OUTDIR:
  api16.h         the declarations the sources see (included by windows.h)
  api16_glue.cpp  one 32-bit function per declaration: it packs the arguments
                  into 16-bit Pascal words and calls the gate
  imports16.S     the 16-bit side: one import slot per function (with its NE
                  fixup record), one exported entry per callback
  exports.txt     NAME=entry symbol, for the NE linker's --export options

The prototype, the order and width of the words pushed and the ordinal all
come from the same table line, so they cannot disagree.
"""
import re
import sys
from pathlib import Path

MODULES = ["KERNEL", "USER", "GDI", "COMMDLG"]

# Words each kind takes on the 16-bit stack.
ARG_WORDS = {"word": 1, "s_word": 1, "handle": 1, "unlock": 1, "free": 1, "long": 2, "ptr": 2, "idstr": 2,
             "segptr": 2, "proc": 2, "lparam": 2, "wndclass": 2, "record": 2}
RESULTS = {"void", "word", "s_word", "long", "handle", "farptr"}

LINE = re.compile(r"^(\w+)\s+(\d+)\s+(\w+)\s+(\w+)\s+(.+?)\s+(\w+|-)\((.*)\)$")
CALLBACK = re.compile(r"^CALLBACK\s+(\w+)\s+(\w+)\s+(\w+)\s*$")


class TableError(Exception):
    pass


def parse(text):
    """Returns (functions, callbacks); each function a dict, in table order."""
    functions, callbacks = [], []
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        m = CALLBACK.match(line)
        if m:
            callbacks.append({"export": m.group(1), "ctype": m.group(2), "cname": m.group(3)})
            continue
        m = LINE.match(line)
        if not m:
            raise TableError(f"line {number}: cannot read {raw!r}")
        module, ordinal, name16, result, ctype, cname, args = m.groups()
        if module not in MODULES:
            raise TableError(f"line {number}: unknown module {module}")
        if result not in RESULTS:
            raise TableError(f"line {number}: unknown result kind {result}")
        params = []
        for arg in filter(None, (a.strip() for a in args.split(","))):
            kind, _, atype = arg.partition(" ")
            if kind not in ARG_WORDS or not atype.strip():
                raise TableError(f"line {number}: cannot read argument {arg!r}")
            params.append((kind, atype.strip()))
        if cname != "-" and ctype.strip() == "-":
            raise TableError(f"line {number}: {cname} has no C result type")
        if any(k == "lparam" for k, _ in params) and (len(params) < 2 or params[1][0] != "word"):
            raise TableError(f"line {number}: an lparam needs the message as the second argument")
        functions.append({"module": module, "ordinal": int(ordinal), "name16": name16, "result": result,
                          "ctype": ctype.strip(), "cname": cname, "params": params, "line": number})
    names = [f["cname"] for f in functions if f["cname"] != "-"]
    if len(names) != len(set(names)):
        raise TableError("a C name appears twice")
    if len({(f["module"], f["ordinal"]) for f in functions}) != len(functions):
        raise TableError("an ordinal appears twice")
    return functions, callbacks


def words(fn):
    return sum(ARG_WORDS[k] for k, _ in fn["params"])


def arg_expr(kind, i, fn):
    a = f"a{i}"
    return {
        "word": f"c.Word(static_cast<std::uint16_t>({a}));",
        "s_word": f"c.Word(static_cast<std::uint16_t>(static_cast<std::int16_t>({a})));",
        "handle": f"c.Word(win16rt::HandleWord({a}));",
        "unlock": f"c.Word(win16rt::HandleWord({a}));",
        "free": f"c.Word(win16rt::HandleWord({a}));",
        "long": f"c.Long(static_cast<std::uint32_t>({a}));",
        "ptr": f"c.Long(win16rt::SegPtr({a}));",
        "idstr": f"c.Long(win16rt::IdOrSegPtr({a}));",
        "segptr": f"c.Long(static_cast<std::uint32_t>({a}));",
        "proc": f"c.Long(win16rt::ProcEntry(reinterpret_cast<const void*>({a})));",
        "lparam": f"c.Long(win16rt::MessageLParam(static_cast<std::uint16_t>(a1), {a}));",
        "wndclass": f"c.Long(win16rt::SegPtr(&class16));",
        "record": f"c.Long(win16rt::SegPtr(&record16));",
    }[kind]


def result_stmt(fn):
    t = fn["ctype"]
    r = fn["result"]
    if r == "void":
        return "c.Call();" if t == "void" else f"c.Call();\n    return static_cast<{t}>(1);"
    expr = {
        "word": "static_cast<std::uint16_t>(c.Call())",
        "s_word": "static_cast<std::int16_t>(c.Call())",
        "long": "c.Call()",
        "handle": "win16rt::HandleOf(static_cast<std::uint16_t>(c.Call()))",
        "farptr": "win16rt::Locked(static_cast<std::uint16_t>(win16rt::HandleWord(a0)), c.Call())",
    }[r]
    if r == "handle":
        return f"return reinterpret_cast<{t}>({expr});"
    if r == "farptr":
        return f"return static_cast<{t}>({expr});"
    if t == "void":
        return f"{expr};"
    return f"return static_cast<{t}>({expr});"


def header(functions, callbacks):
    out = ["// Made by win16/gen_api.py from win16/api.table: do not edit.", "#pragma once", "",
           'extern "C" {']
    for fn in functions:
        if fn["cname"] == "-":
            continue
        params = ", ".join(t for _, t in fn["params"]) or "void"
        out.append(f"{fn['ctype']} {fn['cname']}({params});  // {fn['module']}.{fn['ordinal']} {fn['name16']}")
    out.append("}")
    return "\n".join(out) + "\n"


def glue(functions, callbacks):
    out = ["// Made by win16/gen_api.py from win16/api.table: do not edit.",
           "// Each function packs its arguments into the words the 16-bit function",
           "// takes, left to right, and calls it through the gate.",
           '#include <windows.h>', '#include "win16/rt/gate.h"', ""]
    for slot, fn in enumerate(functions):
        if fn["cname"] == "-":
            out.append(f"// slot {slot}: {fn['module']}.{fn['ordinal']} {fn['name16']} (start-up and runtime)")
            continue
        params = ", ".join(f"{t} a{i}" for i, (_, t) in enumerate(fn["params"]))
        out.append(f'extern "C" {fn["ctype"]} {fn["cname"]}({params}) {{')
        for i, (k, _) in enumerate(fn["params"]):
            if k == "wndclass":
                out.append(f"    const WNDCLASSA class16 = win16rt::Class16(*a{i});")
            if k == "record":
                out.append(f"    auto record16 = win16rt::Record16(*a{i});")
        out.append(f"    win16rt::GateCall<{words(fn)}> c({slot});")
        for i, (k, _) in enumerate(fn["params"]):
            out.append("    " + arg_expr(k, i, fn))
        after = [f"    win16rt::Unlocked(win16rt::HandleWord(a{i}), {'true' if k == 'free' else 'false'});"
                 for i, (k, _) in enumerate(fn["params"]) if k in ("unlock", "free")]
        after += [f"    win16rt::CopyBack(*a{i}, record16);" for i, (k, _) in enumerate(fn["params"]) if k == "record"]
        stmt = result_stmt(fn)
        if after and stmt.startswith("return "):
            out.append(f"    const auto result = {stmt[len('return '):]}")
            out += after
            out.append("    return result;")
        else:
            out.append("    " + stmt)
            out += after
        out.append("}")
        out.append("")
    # The callbacks, by their index in the table: what the 16-bit entries call.
    for cb in callbacks:
        out.append(f'extern "C" {cb["ctype"]} CALLBACK {cb["cname"]}(HWND, UINT, WPARAM, LPARAM);')
    out.append("")
    out.append("namespace win16rt {")
    out.append("")
    for i, cb in enumerate(callbacks):
        out.append(f"static std::uint32_t Callback{i}(std::uint16_t w, std::uint16_t m, std::uint16_t p, "
                   f"std::uint32_t l) {{")
        out.append(f"    return static_cast<std::uint32_t>({cb['cname']}(reinterpret_cast<HWND>(HandleOf(w)), m, p, "
                   f"static_cast<LPARAM>(l)));")
        out.append("}")
    out.append("")
    out.append(f"const Callback kCallbacks[{max(len(callbacks), 1)}] = {{")
    for i, cb in enumerate(callbacks):
        out.append(f'    {{reinterpret_cast<const void*>(&{cb["cname"]}), Callback{i}}},  // {cb["export"]}')
    out.append("};")
    out.append(f"const unsigned kCallbackCount = {len(callbacks)};")
    out.append(f"const unsigned kImportCount = {len(functions)};")
    out.append("")
    out.append("}  // namespace win16rt")
    return "\n".join(out) + "\n"


def imports16(functions, callbacks):
    out = ["# Made by win16/gen_api.py from win16/api.table: do not edit.",
           "# One 4-byte import slot per function: the loader writes the function's",
           "# address into it (an NE import fixup by ordinal); the start-up copies the",
           "# slots into the boot record, where the gate reads them.",
           "        .code16", "        .section .text.imports,\"ax\"", "        .globl import_slots",
           "import_slots:"]
    for slot, fn in enumerate(functions):
        out.append(f"imp_{fn['name16']}:  .word 0xffff, 0      # {slot}: {fn['module']}.{fn['ordinal']}")
    out.append("        .globl import_slots_end")
    out.append("import_slots_end:")
    out.append("")
    out.append("# Fixup records: WORD segment, WORD offset, WORD module (1-based), WORD ordinal.")
    out.append("        .section .ne_fixups,\"a\"")
    for fn in functions:
        module = MODULES.index(fn["module"]) + 1
        out.append(f"        .word 1, imp_{fn['name16']}, {module}, {fn['ordinal']}")
    out.append("")
    out.append("# The exported entries Windows calls back: far Pascal procedures of a window,")
    out.append("# a message, a WPARAM and an LPARAM; each enters the 32-bit code with its")
    out.append("# callback's index in EDI and its arguments in EAX, EDX, ECX and ESI.")
    out.append("        .section .text.entries,\"ax\"")
    for i, cb in enumerate(callbacks):
        out += [f"        .globl entry_{cb['export']}",
                f"entry_{cb['export']}:",
                "        movzwl %sp, %esp",
                "        pushw %bp",
                "        movw %sp, %bp",
                "        pushw %ds",
                "        pushw %ss",
                "        popw %ds",
                "        movzwl 14(%bp), %eax",
                "        movzwl 12(%bp), %edx",
                "        movzwl 10(%bp), %ecx",
                "        movl 6(%bp), %esi",
                f"        movl ${i}, %edi",
                "        calll enter32",
                "        movl %eax, %edx",
                "        shrl $16, %edx",
                "        popw %ds",
                "        popw %bp",
                "        lretw $10"]
    out.append("")
    out.append("# Their offsets, in table order, for the boot record.")
    out.append("        .section .text.imports,\"ax\"")
    out.append("        .globl entry_offsets")
    out.append("entry_offsets:")
    for cb in callbacks:
        out.append(f"        .word entry_{cb['export']}")
    out.append("        .globl entry_offsets_end")
    out.append("entry_offsets_end:")
    out.append("")
    out.append(f"        .globl IMPORT_COUNT, CALLBACK_COUNT")
    out.append(f"        .set IMPORT_COUNT, {len(functions)}")
    out.append(f"        .set CALLBACK_COUNT, {len(callbacks)}")
    for fn in functions:
        out.append(f"        .globl imp_{fn['name16']}")
    out.append('        .section .note.GNU-stack, "", @progbits')
    return "\n".join(out) + "\n"


def main(argv):
    if len(argv) != 3:
        print("usage: gen_api.py TABLE OUTDIR", file=sys.stderr)
        return 2
    try:
        functions, callbacks = parse(Path(argv[1]).read_text())
    except TableError as e:
        print(f"{argv[1]}: {e}", file=sys.stderr)
        return 1
    out = Path(argv[2])
    out.mkdir(parents=True, exist_ok=True)
    files = {"api16.h": header(functions, callbacks), "api16_glue.cpp": glue(functions, callbacks),
             "imports16.S": imports16(functions, callbacks),
             "exports.txt": "".join(f"{cb['export']}=entry_{cb['export']}\n" for cb in callbacks),
             "modules.txt": ",".join(MODULES) + "\n"}
    for name, text in files.items():
        path = out / name
        if not path.exists() or path.read_text() != text:
            path.write_text(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
