// Program entry. DOS starts us with CS at the load segment, DS and ES at the
// PSP. The compiled code is 32-bit code run in real mode with operand and
// address prefixes: it needs DS = ES = SS (string instructions use ES), and
// the upper halves of ESP and EBP clear.
        .code16
        .section .startup, "ax"
        .globl  _start
_start:
        cli
        movw    %es, %bx                // the PSP segment, kept below
        .byte   0xB8                    // mov ax, imm16: DOS relocates the immediate
        .globl  data_segment_fixup
data_segment_fixup:
        .short  __data_paragraph
        movw    %ax, %ss
        movl    $__stack_top, %esp
        movw    %ax, %ds
        movw    %ax, %es
        addw    $0x1000, %ax            // the ring segment follows the 64 KB
        movw    %ax, %gs
        sti
        cld
        xorl    %ebp, %ebp
        xorl    %edi, %edi
        xorl    %ecx, %ecx
        movw    $__bss_start, %di       // the zero-filled data
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        movw    %bx, dos_psp_segment
        movl    $__init_array_start, %esi
1:      cmpl    $__init_array_end, %esi // constructors of globals
        jae     2f
        pushl   %esi
        calll   *(%esi)
        popl    %esi
        addl    $4, %esi
        jmp     1b
2:      calll   dos_main
        movb    $0x4C, %ah              // exit with dos_main's result as status
        int     $0x21
        hlt

// DOS's critical-error handler (INT 24h) while the installer runs: a drive
// without a disk fails the call at once (AL = 3, DOS 3.0 and later) instead of
// asking "Abort, Retry, Fail?", so the installer's own disk prompt shows. DOS
// puts the previous handler back when the program ends.
        .globl  dos_critical_error
dos_critical_error:
        movb    $3, %al
        iret

// Ctrl-C and Ctrl-Break while the installer runs (INT 23h, and the BIOS's
// INT 1Bh, which the keyboard interrupt calls on Ctrl-Break): a break is only
// noted, for the keyboard to give as Esc where the installer reads keys
// (host_breaks.cpp). The handler returns with IRET, so DOS carries on with the
// call it was in instead of ending the program. The BIOS notes a Ctrl-Break
// in its data area too, where DOS looks for breaks (FreeDOS does): the handler
// clears that note, and the host clears it again whenever it takes a break.
        .globl  dos_break_handler
        .globl  dos_break_pending
dos_break_handler:
        movb    $1, %cs:dos_break_pending
        pushw   %ds                     // the BIOS's own note of a Ctrl-Break
        pushw   %ax                     // (bit 7 at 0040:0071), which DOS reads
        movw    $0x40, %ax              // as a break of its own: cleared
        movw    %ax, %ds
        andb    $0x7F, 0x71
        popw    %ax
        popw    %ds
        iret
dos_break_pending:
        .byte   0
