/* The 16-bit part: segment 1 (code) and segment 2 (DGROUP) both from offset
   0, as their selectors see them, laid apart in the file (hence ld's
   --no-check-sections). .ne_fixups holds the import fixup records. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(start16)
SECTIONS
{
  .text 0 : AT(0) { *(.text .text.*) }
  .data 0 : AT(0x100000) { *(.data .data.*) *(.bss .bss.*) *(COMMON) }
  .ne_fixups 0 : AT(0x200000) { KEEP(*(.ne_fixups)) }
  /DISCARD/ : { *(.note .note.*) *(.comment) }
}
