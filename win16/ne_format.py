"""The NE (Windows 3.x "new executable") layout shared by ne_link.py, which
writes it, and ne_dump.py, which reads it back."""

import struct

MZ_HEADER_SIZE = 0x40
MZ_LFANEW = 0x3C
NE_HEADER_SIZE = 0x40

# Offsets in the NE header, relative to its "NE".
NE_FIELDS = (
    # name, struct format, offset
    ("magic", "2s", 0x00),
    ("linker_version", "B", 0x02),
    ("linker_revision", "B", 0x03),
    ("entry_table", "H", 0x04),
    ("entry_table_size", "H", 0x06),
    ("crc", "I", 0x08),
    ("flags", "H", 0x0C),
    ("autodata", "H", 0x0E),
    ("heap", "H", 0x10),
    ("stack", "H", 0x12),
    ("ip", "H", 0x14),
    ("cs", "H", 0x16),
    ("sp", "H", 0x18),
    ("ss", "H", 0x1A),
    ("segment_count", "H", 0x1C),
    ("module_count", "H", 0x1E),
    ("nonresident_names_size", "H", 0x20),
    ("segment_table", "H", 0x22),
    ("resource_table", "H", 0x24),
    ("resident_names", "H", 0x26),
    ("module_table", "H", 0x28),
    ("imported_names", "H", 0x2A),
    ("nonresident_names", "I", 0x2C),  # from the start of the file
    ("movable_entries", "H", 0x30),
    ("align_shift", "H", 0x32),
    ("resource_segments", "H", 0x34),
    ("target_os", "B", 0x36),
    ("other_flags", "B", 0x37),
    ("gangload_offset", "H", 0x38),
    ("gangload_size", "H", 0x3A),
    ("min_swap_area", "H", 0x3C),
    ("windows_version", "H", 0x3E),
)

# Header flags.
NE_MULTIPLEDATA = 0x0002
NE_WINDOWS_API = 0x0300  # application type 3: uses the Windows API
NE_LIBRARY = 0x8000
TARGET_WINDOWS = 2

# Segment flags.
SEG_DATA = 0x0001
SEG_MOVEABLE = 0x0010
SEG_PRELOAD = 0x0040
SEG_RELOCINFO = 0x0100

# Relocation address types (the size of what the loader writes) and kinds.
ADDR_LOBYTE = 0
ADDR_SELECTOR = 2
ADDR_FARPTR = 3
ADDR_OFFSET = 5
ADDR_SIZE = {ADDR_LOBYTE: 1, ADDR_SELECTOR: 2, ADDR_FARPTR: 4, ADDR_OFFSET: 2}
REL_INTERNAL = 0
REL_ORDINAL = 1
REL_NAME = 2
REL_OSFIXUP = 3
REL_ADDITIVE = 4
CHAIN_END = 0xFFFF

# Entry-point flags.
ENTRY_EXPORTED = 0x01

SEGMENT_LIMIT = 0x10000
RESOURCE_ORDINAL = 0x8000

SEGMENT_ENTRY = struct.Struct("<HHHH")  # sector, file length, flags, minimum allocation
RELOCATION = struct.Struct("<BBHHH")  # address type, kind, offset, module or segment, ordinal or offset
RESOURCE_TYPE = struct.Struct("<HHI")  # type id, count, reserved
RESOURCE_NAME = struct.Struct("<HHHHHH")  # offset, length (in units), flags, id, handle, usage


def size_word(n):
    """A segment length or allocation as the segment table holds it: 0 is 64 KB."""
    return n & 0xFFFF


def word_size(w):
    return w if w else SEGMENT_LIMIT
