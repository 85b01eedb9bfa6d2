# The 16-bit side of the program: the NE entry (start-up), the gate through
# which the 32-bit code calls Windows, and enter32, through which the start-up
# and every callback entry (imports16.S, generated) run 32-bit code.
#
# Memory: one global block holds the 32-bit image (read back from the end of
# the program's file), its .bss, heap and stack. Two selectors with the
# block's base and a 4 GB limit run it: a 32-bit code selector and a 32-bit
# data selector (B set, so the 32-bit stack runs on ESP). Tiles, 16-bit data
# selectors one per 64 KB of the block, turn its addresses into the
# segment:offset values Windows takes.
#
# Two stack tops are kept in DGROUP: free16_top, where the 16-bit stack is
# free while 32-bit code runs, and top32, where the 32-bit stack is free while
# Windows runs. Each crossing saves the one it changes and restores it on its
# way back, so crossings nest (a callback inside an API call inside a
# callback).

        .code16

# The boot record's fields, as offsets into the image (the record is at 16;
# win16rt::BootRecord in win16/rt/gate.h has the same layout).
        .set BOOT, 16
        .set B_MAGIC, BOOT + 0
        .set B_START32, BOOT + 4
        .set B_BLOCKSIZE, BOOT + 8
        .set B_STACKTOP, BOOT + 16
        .set B_BLOCKBASE, BOOT + 28
        .set B_GATEOFF, BOOT + 32
        .set B_GATESEL, BOOT + 36
        .set B_DGROUP, BOOT + 38
        .set B_CODE32, BOOT + 40
        .set B_DATA32, BOOT + 42
        .set B_FIRSTTILE, BOOT + 44
        .set B_TILECOUNT, BOOT + 46
        .set B_HINSTANCE, BOOT + 48
        .set B_HPREV, BOOT + 50
        .set B_CMDSHOW, BOOT + 52
        .set B_IMPORTCOUNT, BOOT + 54
        .set B_CMDLINE, BOOT + 56
        .set B_CALLBACKCOUNT, BOOT + 60
        .set B_AHINCR, BOOT + 62
        .set B_ENTRY16, BOOT + 64
        .set B_DOSGATEOFF, BOOT + 96
        .set B_IMPORTS, BOOT + 104
        .set MAX_IMPORTS, 200
        .set MAX_CALLBACKS, 16

        .set TRAILER_SIZE, 12           # "T32I", image bytes, block bytes
        .set PATH_SIZE, 260

        .data
# DGROUP: InitTask writes its 16 bytes of instance data at DS:0.
        .space 16
hInstance:      .word 0
hPrevInstance:  .word 0
cmdShow:        .word 0
cmdLine:        .long 0
file:           .word 0
blockSel:       .word 0
blockBase:      .long 0
ahincr:         .word 8
tiles:          .word 0
firstTile:      .word 0
data32_sel:     .word 0
code32_sel:     .long 0                 # zero-extended: pushed as a dword
start32_off:    .long 0
top32:          .long 0
free16_top:     .word 0
call_target:    .long 0
trailer:        .space TRAILER_SIZE
path:           .space PATH_SIZE

        .text
        .globl start16
start16:
        # The loader's registers: DI = hInstance, SI = hPrevInstance.
        lcall *%cs:imp_InitTask
        testw %ax, %ax
        jz fail
        movzwl %sp, %esp
        movw %di, hInstance
        movw %si, hPrevInstance
        movw %dx, cmdShow
        movw %bx, cmdLine
        movw %es, cmdLine + 2
        pushw $0
        lcall *%cs:imp_WaitEvent
        pushw hInstance
        lcall *%cs:imp_InitApp
        testw %ax, %ax
        jz fail

        call load_image
        jc fail
        call make_selectors
        jc fail
        call fill_boot_record
        jc fail

        # The 32-bit stack starts at its top; the start has index -1.
        movw blockSel, %es
        movl %es:B_STACKTOP, %eax
        movl %eax, top32
        movl %es:B_START32, %eax
        movl %eax, start32_off
        movl $-1, %edi
        xorl %eax, %eax
        xorl %edx, %edx
        xorl %ecx, %ecx
        xorl %esi, %esi
        calll enter32
        movb $0x4c, %ah                 # exit with WinMain's result in AL
        int $0x21
fail:
        movw $0x4cff, %ax
        int $0x21

# Reads the image from the end of the program's own file into a new block.
# CF set on failure.
load_image:
        pushw hInstance
        pushw %ds
        pushw $path
        pushw $PATH_SIZE
        lcall *%cs:imp_GetModuleFileName
        testw %ax, %ax
        jz 9f
        pushw %ds
        pushw $path
        pushw $0                        # OF_READ
        lcall *%cs:imp__lopen
        cmpw $-1, %ax
        je 9f
        movw %ax, file
        pushw file
        pushl $-TRAILER_SIZE
        pushw $2
        lcall *%cs:imp__llseek
        pushw file
        pushw %ds
        pushw $trailer
        pushw $TRAILER_SIZE
        lcall *%cs:imp__lread
        cmpw $TRAILER_SIZE, %ax
        jne 8f
        cmpl $0x49323354, trailer       # "T32I"
        jne 8f
        pushw $0x0040                   # GMEM_FIXED | GMEM_ZEROINIT: .bss starts cleared
        pushl trailer + 8
        lcall *%cs:imp_GlobalAlloc
        testw %ax, %ax
        jz 8f
        pushw %ax
        lcall *%cs:imp_GlobalLock
        testw %dx, %dx
        jz 8f
        movw %dx, blockSel
        movl trailer + 4, %eax
        addl $TRAILER_SIZE, %eax
        negl %eax
        pushw file
        pushl %eax
        pushw $2
        lcall *%cs:imp__llseek
        pushw file
        pushw blockSel
        pushw $0
        pushl trailer + 4
        lcall *%cs:imp__hread
        shll $16, %edx
        movw %ax, %dx
        cmpl trailer + 4, %edx
        jne 8f
        pushw file
        lcall *%cs:imp__lclose
        clc
        ret
8:      pushw file
        lcall *%cs:imp__lclose
9:      stc
        ret

# DPMI: the block's base, the 32-bit code and data selectors over it, the
# tiles. CF set on failure.
make_selectors:
        movw $0x0006, %ax               # get segment base
        movw blockSel, %bx
        int $0x31
        jc 9f
        movw %dx, blockBase
        movw %cx, blockBase + 2
        movw $0x0003, %ax               # selector increment
        int $0x31
        jc 9f
        movw %ax, ahincr

        movw $0x0000, %ax               # two descriptors
        movw $2, %cx
        int $0x31
        jc 9f
        movw %ax, code32_sel
        addw ahincr, %ax
        movw %ax, data32_sel
        movw code32_sel, %bx
        movw $0xC0FA, %di               # G, D; present, DPL 3, code, readable
        call set_flat
        jc 9f
        movw data32_sel, %bx
        movw $0xC0F2, %di               # G, B; present, DPL 3, data, writable
        call set_flat
        jc 9f

        movw blockSel, %es
        movl %es:B_BLOCKSIZE, %eax
        addl $0xFFFF, %eax
        shrl $16, %eax
        movw %ax, tiles
        movw %ax, %cx
        movw $0x0000, %ax
        int $0x31
        jc 9f
        movw %ax, firstTile
        xorl %esi, %esi                 # offset of the tile in the block
        movw %ax, %bx
        movw tiles, %cx
1:      pushw %cx
        movl blockBase, %edx            # base = block base + offset
        addl %esi, %edx
        movl %edx, %ecx
        shrl $16, %ecx
        movw $0x0007, %ax
        int $0x31
        jc 8f
        movw $0x0009, %ax               # 16-bit data, byte limits: rights first,
        movw $0x00F2, %cx               # then the limit (which sets G itself)
        int $0x31
        jc 8f
        movl %es:B_BLOCKSIZE, %edx      # limit = the rest of the block - 1
        subl %esi, %edx
        decl %edx
        movl %edx, %ecx
        shrl $16, %ecx
        movw $0x0008, %ax
        int $0x31
        jc 8f
        addl $0x10000, %esi
        addw ahincr, %bx
        popw %cx
        loop 1b
        clc
        ret
8:      popw %cx
9:      stc
        ret

# BX = selector, DI = access rights: base = the block's, limit 4 GB (set
# last, so that the rights' G bit stays).
set_flat:
        movw $0x0007, %ax
        movw blockBase, %dx
        movw blockBase + 2, %cx
        int $0x31
        jc 9f
        movw $0x0009, %ax
        movw %di, %cx
        int $0x31
        jc 9f
        movw $0x0008, %ax
        movw $0xFFFF, %cx
        movw $0xFFFF, %dx
        int $0x31
9:      ret

# Writes what the 32-bit code needs to know into the image's boot record.
fill_boot_record:
        movw blockSel, %es
        cmpl $0x42323354, %es:B_MAGIC   # "T32B"
        jne 9f
        cmpw $MAX_IMPORTS, %cs:import_count
        ja 9f
        movl blockBase, %eax
        movl %eax, %es:B_BLOCKBASE
        movl $gate, %es:B_GATEOFF
        movl $dosgate, %es:B_DOSGATEOFF
        movw %cs, %es:B_GATESEL
        movw %cs, %es:B_DOSGATEOFF + 4
        movw %ds, %es:B_DGROUP
        movw code32_sel, %ax
        movw %ax, %es:B_CODE32
        movw data32_sel, %ax
        movw %ax, %es:B_DATA32
        movw firstTile, %ax
        movw %ax, %es:B_FIRSTTILE
        movw tiles, %ax
        movw %ax, %es:B_TILECOUNT
        movw hInstance, %ax
        movw %ax, %es:B_HINSTANCE
        movw hPrevInstance, %ax
        movw %ax, %es:B_HPREV
        movw cmdShow, %ax
        movw %ax, %es:B_CMDSHOW
        movl cmdLine, %eax
        movl %eax, %es:B_CMDLINE
        movw ahincr, %ax
        movw %ax, %es:B_AHINCR
        # The import slots, which the loader has filled, and the entries.
        movw %cs:import_count, %cx
        movw %cx, %es:B_IMPORTCOUNT
        movw $import_slots, %si
        movw $B_IMPORTS, %di
1:      movl %cs:(%si), %eax
        movl %eax, %es:(%di)
        addw $4, %si
        addw $4, %di
        loop 1b
        movw $CALLBACK_COUNT, %cx
        cmpw $MAX_CALLBACKS, %cx
        ja 9f
        movw %cx, %es:B_CALLBACKCOUNT
        jcxz 3f
        movw $entry_offsets, %si
        movw $B_ENTRY16, %di
2:      movw %cs:(%si), %ax
        movw %ax, %es:(%di)
        addw $2, %si
        addw $2, %di
        loop 2b
3:      clc
        ret
9:      stc
        ret

import_count:
        .word IMPORT_COUNT

# enter32: runs 32-bit code. In: EDI = callback index (-1: the start), EAX,
# EDX, ECX, ESI = its arguments; DS = SS = DGROUP. Out: EAX = its result.
        .globl enter32
enter32:
        pushl %ebx
        pushl %ebp
        pushl %esi
        pushl %edi
        pushw %es
        pushw %fs
        pushw %gs
        pushw free16_top
        movw %sp, free16_top
        movl top32, %ebx
        andl $-16, %ebx
        movw data32_sel, %bp
        movw %bp, %ss
        movl %ebx, %esp
        pushl code32_sel
        pushl start32_off
        movw %bp, %ds
        movw %bp, %es
        lcalll *(%esp)
        # Back with SS = the 32-bit data selector; DGROUP from the boot record.
        movw %ss:B_DGROUP, %bx
        movw %bx, %ds
        movw %bx, %ss
        movzwl free16_top, %esp
        popw free16_top
        popw %gs
        popw %fs
        popw %es
        popl %edi
        popl %esi
        popl %ebp
        popl %ebx
        retl

# The gate: reached by a 32-bit far call from win16_gate_call, with SS = DS =
# ES = the 32-bit data selector and EBX = the call descriptor (the function's
# 16:16 address, a word count, the words in push order). Calls the function
# on the 16-bit stack and returns its DX:AX in EAX.
gate:
        pushl %ebp
        pushl %esi
        pushl %edi
        pushl %ebx
        movw %ss:B_DGROUP, %ax
        movw %ax, %ds
        movl %esp, %ecx
        movw %ax, %ss
        movzwl free16_top, %esp
        pushl top32
        movl %ecx, top32
        movl %es:(%ebx), %eax
        movl %eax, call_target
        movzwl %es:4(%ebx), %ecx
        leal 6(%ebx), %esi
        jecxz 2f
1:      pushw %es:(%esi)
        addl $2, %esi
        decl %ecx
        jnz 1b
2:      pushw %ds
        popw %es
        lcall *call_target
        movzwl %sp, %esp
        shll $16, %edx
        movw %ax, %dx
        movl %edx, %eax
        popl %ecx                       # the previous 32-bit top
        movl top32, %ebx                # this call's 32-bit stack
        movl %ecx, top32
        movw data32_sel, %cx
        movw %cx, %ss
        movl %ebx, %esp
        movw %cx, %ds
        movw %cx, %es
        popl %ebx
        popl %edi
        popl %esi
        popl %ebp
        lretl

# The DOS gate: as the gate, for DOS3Call, a register function. EBX points
# at a record of AX, BX, CX, DX, SI, DI, DS, ES and the flags: loaded before
# the call, written back after it.
        .globl dosgate
dosgate:
        pushl %ebp
        pushl %esi
        pushl %edi
        pushl %ebx
        movw %ss:B_DGROUP, %ax
        movw %ax, %ds
        movl %esp, %ecx
        movw %ax, %ss
        movzwl free16_top, %esp
        pushl top32
        movl %ecx, top32
        pushl %ebx
        movw %sp, %bp                   # (%bp): the record's address
        movw %es:0(%ebx), %ax
        movw %es:4(%ebx), %cx
        movw %es:6(%ebx), %dx
        movw %es:8(%ebx), %si
        movw %es:10(%ebx), %di
        pushw %es:12(%ebx)
        pushw %es:14(%ebx)
        movw %es:2(%ebx), %bx
        popw %es
        popw %ds
        lcall *%cs:imp_DOS3Call
        pushfw
        pushw %es
        pushw %ds
        pushw %bx
        movw %ss:data32_sel, %bx
        movw %bx, %es
        movl (%bp), %ebx
        movw %ax, %es:0(%ebx)
        popw %es:2(%ebx)
        movw %cx, %es:4(%ebx)
        movw %dx, %es:6(%ebx)
        movw %si, %es:8(%ebx)
        movw %di, %es:10(%ebx)
        popw %es:12(%ebx)
        popw %es:14(%ebx)
        popw %es:16(%ebx)
        addw $4, %sp
        pushw %ss
        popw %ds
        popl %ecx                       # the previous 32-bit top
        movl top32, %ebx
        movl %ecx, top32
        movw data32_sel, %cx
        movw %cx, %ss
        movl %ebx, %esp
        movw %cx, %ds
        movw %cx, %es
        popl %ebx
        popl %edi
        popl %esi
        popl %ebp
        lretl

        .section .note.GNU-stack, "", @progbits
