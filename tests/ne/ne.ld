/* The sections of a tiny NE program, each at offset 0 of its own segment:
   .text is segment 1, .data segment 2 (DGROUP), .ne_fixups the linker's
   fixup records, .res a 16-bit .RES file. They overlap as addresses, not as
   load images, hence --no-check-sections. */
SECTIONS {
    .text 0 : AT(0x000000) { *(.text) }
    .data 0 : AT(0x100000) { *(.data) }
    .ne_fixups 0 : AT(0x200000) { *(.ne_fixups) }
    .res 0 : AT(0x300000) { *(.res) }
    /DISCARD/ : { *(*) }
}
