#!/usr/bin/env python3
"""Builds Tavimel16.exe, the Windows 3.1 program, from the product sources.

make_tavimel16.py BUILD_DIR OUT.exe

The version header for the 16-bit program, the icon and cursor from their
pixel maps, the resources with rc16.py, then the program with build16.py.
"""
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent
PRODUCT = ["shell", "store", "note", "text", "picture"]


def write_if_changed(path, text):
    if not path.exists() or path.read_text(encoding="utf-8") != text:
        path.write_text(text, encoding="utf-8")


def main():
    if len(sys.argv) != 3:
        print("usage: make_tavimel16.py BUILD_DIR OUT.exe", file=sys.stderr)
        return 2
    work = Path(sys.argv[1]).resolve()
    out = Path(sys.argv[2]).resolve()
    generated = work / "generated"
    res_dir = work / "resources"
    generated.mkdir(parents=True, exist_ok=True)
    res_dir.mkdir(parents=True, exist_ok=True)
    version = (ROOT / "CMakeLists.txt").read_text()
    number = version.split("project(Tavimel VERSION ", 1)[1].split()[0]
    major, minor = number.split(".")
    header = (ROOT / "shell" / "version.h.in").read_text(encoding="utf-8")
    for key, value in {"PROJECT_VERSION_MAJOR": major, "PROJECT_VERSION_MINOR": minor, "PROJECT_VERSION": number,
                       "TAVIMEL_PROGRAM_NAME": "Tavimel16", "TAVIMEL_FILE_OS": "VOS_DOS_WINDOWS16"}.items():
        header = header.replace(f"@{key}@", value)
    write_if_changed(generated / "tavimel_version.h", header)
    res = ROOT / "resources"
    ico, cur = res_dir / "tavimel.ico", res_dir / "def1.cur"
    maps = [res / "tavimel_icon.txt", res / "def1_cursor.txt", res / "make_images.py"]
    if not ico.exists() or not cur.exists() or max(m.stat().st_mtime for m in maps) > ico.stat().st_mtime:
        subprocess.run([sys.executable, str(res / "make_images.py"), str(maps[0]), str(maps[1]), str(ico), str(cur),
                        str(res_dir)], check=True)
    res_file = work / "tavimel16.res"
    subprocess.run([sys.executable, str(HERE / "rc16.py"), "-I", str(res_dir), "-I", str(generated), "-I", str(ROOT),
                    "-o", str(res_file), str(res / "tavimel.rc")], check=True)
    sources = sorted(str(p) for d in PRODUCT for p in (ROOT / d).glob("*.cpp"))
    return subprocess.run([sys.executable, str(HERE / "build16.py"), "--out", str(out), "--name", "TAVIMEL16",
                           "--desc", f"Tavimel V{number}", "--work", str(work / "ne"), "--res", str(res_file),
                           "--include", str(generated)] + sources).returncode


if __name__ == "__main__":
    sys.exit(main())
