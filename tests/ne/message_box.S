# A tiny NE program with a message box: its text comes from the program's
# string table (a resource of ordinal type and id) into DGROUP, whose
# selector is an internal fixup; its caption is a resource of a named type
# and name, found, loaded and locked. MessageBox is called through a far
# pointer in DGROUP (a fixup in the data segment). The exit code is 100 plus
# the button.
        .code16
        .include "ne.inc"
        dgroup_header
        .text
start:
        import KERNEL, 91       # InitTask
        test %ax, %ax
        jz failed
        movw %di, hinstance
        pushw $0
        import KERNEL, 30       # WaitEvent(0)
        pushw hinstance
        import USER, 5          # InitApp(hInstance)
        test %ax, %ax
        jz failed
        pushw hinstance         # LoadString(hInstance, 1, text, sizeof text)
        pushw $1
        pushw %ds
        pushw $text
        pushw $text_end - text
        import USER, 176
        test %ax, %ax
        jz failed
        pushw hinstance         # FindResource(hInstance, "CAPTION", "TEXT")
        pushw %ds
        pushw $caption_name
        pushw %ds
        pushw $text_type
        import KERNEL, 60
        test %ax, %ax
        jz failed
        pushw hinstance         # LoadResource(hInstance, found)
        pushw %ax
        import KERNEL, 61
        test %ax, %ax
        jz failed
        pushw %ax               # LockResource(loaded): the caption at DX:AX
        import KERNEL, 62
        test %dx, %dx
        jz failed
        movw %ax, %si
        movw %dx, %cx
        .byte 0xb8              # movw $<DGROUP's selector>, %ax
1:      .word 0
        fixup 1, 1b, 0, 2
        pushw $0                # MessageBox(NULL, text, caption, MB_OKCANCEL)
        pushw %ax
        pushw $text
        pushw %cx
        pushw %si
        pushw $1
        lcall *message_box
        addb $100, %al
        movb $0x4c, %ah
        int $0x21
failed:
        movw $0x4c01, %ax
        int $0x21

        # An exported entry at the offset the build names (--export PROBE=0x100).
        .org 0x100
probe:  lret

        .data
hinstance:
        .word 0
message_box:
        .word 0xffff, 0
        fixup 2, message_box, USER, 1
caption_name:
        .asciz "CAPTION"
text_type:
        .asciz "TEXT"
text:
        .space 64
text_end:

        # The string table's first block (ids 0 to 15): id 1 is the text.
        .section .res, "a"
        .byte 0xff
        .word 6
        .byte 0xff
        .word 1
        .word 0x1030
        .long 2f - 1f
1:      .byte 0
        .byte 3f - 4f
4:      .ascii "Hello from the string table"
3:      .fill 14, 1, 0
2:
        # The caption: type "TEXT", name "CAPTION".
        .asciz "TEXT"
        .asciz "CAPTION"
        .word 0x0030
        .long 2f - 1f
1:      .asciz "Tavimel NE"
2:
