/* The 32-bit image: one block from offset 0, code and data together, as the
   start-up loads it. Code and data selectors share the block's base, so every
   address here is an offset both can use. Offset 0 is an unused guard, the
   boot record follows it. Data starts at 64 KB or later, so that a pointer
   below 64 K is never the program's data and can stand for a resource id. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(win16_enter32)
STACK_SIZE = 0x10000;
HEAP_SIZE = DEFINED(HEAP_SIZE) ? HEAP_SIZE : 0x100000;
SECTIONS
{
  . = 0;
  .boot : { LONG(0) LONG(0) LONG(0) LONG(0) KEEP(*(.boot)) }
  .text : { *(.text.unlikely .text.unlikely.*) *(.text.startup .text.startup.*) *(.text .text.*) }
  . = MAX(., 0x10000);
  .rodata : { *(.rodata .rodata.*) }
  .eh_frame_hdr : { *(.eh_frame_hdr) }
  .eh_frame : { __eh_frame_start = .; KEEP(*(.eh_frame)) LONG(0) }
  .gcc_except_table : { *(.gcc_except_table .gcc_except_table.*) }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*) SORT_BY_INIT_PRIORITY(.ctors.*)))
    KEEP(*(.init_array .ctors))
    __init_array_end = .;
  }
  .data : { *(.data .data.*) *(.got .got.plt) }
  . = ALIGN(16);
  __image_end = .;
  .bss (NOLOAD) : { *(.bss .bss.*) *(COMMON) }
  . = ALIGN(16);
  __bss_end = .;
  __heap_start = .;
  . += HEAP_SIZE;
  __heap_end = .;
  . += STACK_SIZE;
  __stack_top = .;
  __block_end = .;
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.fini_array*) *(.dtors*) *(.eh_frame_entry*) }
}
