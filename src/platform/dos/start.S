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
