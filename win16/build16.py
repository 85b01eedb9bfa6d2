#!/usr/bin/env python3
"""Builds a Windows 3.1 NE program from 32-bit C++ sources with the native
gcc (g++ -m32), GNU as and ld, and the NE linker.

build16.py --out FILE.exe --name MODULE --desc TEXT --work DIR [--res FILE.res]
           [--define NAME=VALUE ...] [--include DIR ...] SOURCE...

Writes DIR/build.ninja and runs ninja there, so that a second build compiles
only what changed. The steps:
  api.table --gen_api.py--> api16.h, api16_glue.cpp, imports16.S
  start16.S + imports16.S --as, ld (code16.ld)--> code16.elf --objcopy-->
      code.bin (segment 1), data.bin (segment 2, DGROUP), fixups.bin
  SOURCE... + win16/rt + glue --g++ -m32, ld (image32.ld)--> image.elf
      --objcopy--> image.bin, + trailer --> tail.bin
  ne_link.py --> FILE.exe
"""
import argparse
import os
import shlex
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent

CXXFLAGS = [
    "-m32", "-march=i386", "-Os", "-std=c++20", "-ffreestanding", "-fno-pic", "-fno-plt",
    "-fno-delete-null-pointer-checks", "-fno-stack-protector", "-fno-threadsafe-statics", "-fno-rtti",
    "-fno-asynchronous-unwind-tables", "-ffunction-sections", "-fdata-sections",
    # RECT, POINT and SIZE hold 16-bit fields: the sources fill them from ints.
    "-Wno-narrowing",
    "-finput-charset=UTF-8", "-fexec-charset=CP932", "-DTAVIMEL_WIN16=1",
]
STACK16 = 0x3000
HEAP16 = 0x800


def gcc_lib_dir():
    out = subprocess.run(["gcc", "-m32", "-print-libgcc-file-name"], capture_output=True, text=True, check=True)
    return str(Path(out.stdout.strip()).parent)


def q(path):
    return shlex.quote(str(path)).replace("$", "$$").replace(":", "$:")


def write_ninja(args, work):
    gen = work / "gen"
    obj = work / "obj"
    includes = [HERE / "include", gen, ROOT] + [Path(i) for i in args.include or []]
    defines = [f"-D{d}" for d in args.define or []]
    flags = " ".join(CXXFLAGS + defines + [f"-I{q(i)}" for i in includes])
    lib = gcc_lib_dir()
    ne_link = HERE / "ne_link.py"
    rt = sorted((HERE / "rt").glob("*.cpp"))
    sources = [Path(s).resolve() for s in args.sources] + rt
    lines = [
        f"cxxflags = {flags}",
        "rule gen", f"  command = python3 {q(HERE / 'gen_api.py')} $in {q(gen)}", "  restat = 1",
        "  description = GEN $in",
        "rule cxx", "  command = g++ $cxxflags -MMD -MF $out.d -c $in -o $out", "  deps = gcc", "  depfile = $out.d",
        "  description = C++ (32-bit code of the 16-bit program) $in",
        "rule as", "  command = as --32 -o $out $in", "  description = AS $in",
        "rule ld16", f"  command = ld -m elf_i386 -T {q(HERE / 'code16.ld')} --no-check-sections -o $out $in",
        "  description = LD (16-bit part) $out",
        "rule ld32",
        f"  command = ld -m elf_i386 -T {q(HERE / 'image32.ld')} --gc-sections -Map $out.map -o $out $in "
        f"{q(lib)}/libsupc++.a {q(lib)}/libgcc_eh.a {q(lib)}/libgcc.a --no-warn-rwx-segments",
        "  description = LD (32-bit image) $out",
        "rule ne",
        f"  command = python3 {q(HERE / 'pack16.py')} --ne-link {q(ne_link)} --code16 $code16 --image $image "
        f"--name {shlex.quote(args.name)} --desc {shlex.quote(args.desc).replace('$', '$$')} "
        f"--stack {STACK16} --heap {HEAP16} {('--res ' + q(Path(args.res).resolve())) if args.res else ''} --out $out",
        "  description = NE $out",
        "",
        f"build {q(gen / 'api16.h')} {q(gen / 'api16_glue.cpp')} {q(gen / 'imports16.S')}: gen {q(HERE / 'api.table')}"
        f" | {q(HERE / 'gen_api.py')}",
        f"build {q(obj / 'start16.o')}: as {q(HERE / 'start16.S')}",
        f"build {q(obj / 'imports16.o')}: as {q(gen / 'imports16.S')}",
        f"build {q(obj / 'enter32.o')}: as {q(HERE / 'rt' / 'enter32.S')}",
        f"build {q(work / 'code16.elf')}: ld16 {q(obj / 'start16.o')} {q(obj / 'imports16.o')} | {q(HERE / 'code16.ld')}",
    ]
    objects = [obj / "enter32.o"]
    names = set()
    for src in sources + [gen / "api16_glue.cpp"]:
        stem = src.stem
        while stem in names:
            stem += "_"
        names.add(stem)
        o = obj / (stem + ".o")
        objects.append(o)
        lines.append(f"build {q(o)}: cxx {q(src)} || {q(gen / 'api16.h')}")
    lines.append(f"build {q(work / 'image.elf')}: ld32 {' '.join(q(o) for o in objects)} | {q(HERE / 'image32.ld')}")
    out = Path(args.out).resolve()
    deps = " ".join(q(p) for p in [HERE / "pack16.py", ne_link] + ([Path(args.res).resolve()] if args.res else []))
    lines += [f"build {q(out)}: ne {q(work / 'code16.elf')} {q(work / 'image.elf')} | {deps}",
              f"  code16 = {q(work / 'code16.elf')}", f"  image = {q(work / 'image.elf')}", ""]
    text = "\n".join(lines)
    path = work / "build.ninja"
    if not path.exists() or path.read_text() != text:
        path.write_text(text)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--out", required=True)
    p.add_argument("--name", required=True)
    p.add_argument("--desc", required=True)
    p.add_argument("--work", required=True)
    p.add_argument("--res")
    p.add_argument("--define", action="append")
    p.add_argument("--include", action="append")
    p.add_argument("sources", nargs="+")
    args = p.parse_args()
    work = Path(args.work).resolve()
    (work / "obj").mkdir(parents=True, exist_ok=True)
    (work / "gen").mkdir(parents=True, exist_ok=True)
    Path(args.out).resolve().parent.mkdir(parents=True, exist_ok=True)
    write_ninja(args, work)
    return subprocess.run(["ninja", "-C", str(work)]).returncode


if __name__ == "__main__":
    sys.exit(main())
