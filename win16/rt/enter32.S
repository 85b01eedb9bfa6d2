# The 32-bit ends of the two crossings between the program and Windows,
# and the boot record the 16-bit start-up fills (its layout is
# win16rt::BootRecord in gate.h; win16/start16.S uses the same offsets).
        .code32

# The boot record, 16 bytes into the image: offset 0 stays an unused guard.
        .section .boot, "aw"
        .globl boot
boot:
        .ascii "T32B"
        .long win16_enter32             # start32
        .long __block_end               # blockSize
        .long __bss_end                 # bssEnd
        .long __stack_top               # stackTop
        .long __heap_start              # heapStart
        .long __heap_end                # heapEnd
        .space 1024 - 28                # filled by the start-up

        .text
# Reached by a 32-bit far call from the 16-bit enter32, with DS = ES = SS
# the 32-bit data selector, EDI the callback's index (all ones: the start)
# and its arguments in EAX, EDX, ECX and ESI.
        .globl win16_enter32
win16_enter32:
        cld
        pushl %esi
        pushl %ecx
        pushl %edx
        pushl %eax
        pushl %edi
        call win16_dispatch
        addl $20, %esp
        lret

# uint32_t win16_gate_call(const void* descriptor): the gate takes the
# descriptor in EBX and gives the 16-bit function's DX:AX back in EAX.
        .globl win16_gate_call
win16_gate_call:
        pushl %ebx
        movl 8(%esp), %ebx
        lcall *boot + 32
        popl %ebx
        ret

# void win16_dos_call(DosRegisters*): the DOS gate takes the record in EBX.
        .globl win16_dos_call
win16_dos_call:
        pushl %ebx
        movl 8(%esp), %ebx
        lcall *boot + 96
        popl %ebx
        ret

        .section .note.GNU-stack, "", @progbits
