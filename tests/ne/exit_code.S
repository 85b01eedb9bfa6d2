# A tiny NE program: InitTask, two calls of one import (a chain of two
# fixups), then the DOS exit with the code 42.
        .code16
        .include "ne.inc"
        dgroup_header
        .text
        .globl start
start:
        import KERNEL, 91       # InitTask
        test %ax, %ax
        jz failed
        import KERNEL, 3        # GetVersion
        movw %ax, %bx
        import KERNEL, 3        # GetVersion, through the same chain
        cmpw %ax, %bx
        jne failed
        movw $0x4c2a, %ax
        int $0x21
failed:
        movw $0x4c01, %ax
        int $0x21
