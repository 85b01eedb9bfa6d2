#!/usr/bin/env python3
"""Writes a zip file that is the same bytes every time it is made from the
same files: the entries in the order given, every one with the same time
and attributes, compressed at one fixed level.

usage: make_zip.py ZIP EPOCH NAME=FILE...

EPOCH (seconds since 1970, UTC) gives the entries' time; a name ending in
.txt is stored with CR LF line ends and a UTF-8 byte-order mark, so that
Notepad shows it as it is.
"""
import sys
import time
import zipfile


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)
    path, epoch, entries = argv[1], int(argv[2]), argv[3:]
    # DOS times start in 1980 and count seconds in steps of two.
    stamp = time.gmtime(max(epoch, 315532800))[:6]
    with zipfile.ZipFile(path, "w") as out:
        for entry in entries:
            name, source = entry.split("=", 1)
            with open(source, "rb") as f:
                data = f.read()
            if name.endswith(".txt"):
                text = data.decode("utf-8").replace("\r\n", "\n").replace("\n", "\r\n")
                data = b"\xef\xbb\xbf" + text.encode("utf-8")
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.create_system = 0  # MS-DOS: the attributes are Windows's
            info.external_attr = 0x20  # FILE_ATTRIBUTE_ARCHIVE
            info.compress_type = zipfile.ZIP_DEFLATED
            out.writestr(info, data, compresslevel=9)


if __name__ == "__main__":
    main(sys.argv)
