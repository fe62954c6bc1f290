// Non-local jumps for the recovery points. The compiled code is 32-bit code
// in real mode: a call pushes a 4-byte return address, and arguments lie on
// the stack above it. The buffer keeps EBX, ESI, EDI, EBP, ESP and the return
// address (six 32-bit words).
        .code16
        .text
        .globl  setjmp
setjmp:
        movl    4(%esp), %eax           // the buffer
        movl    %ebx, 0(%eax)
        movl    %esi, 4(%eax)
        movl    %edi, 8(%eax)
        movl    %ebp, 12(%eax)
        leal    4(%esp), %ecx           // the stack as the caller has it after return
        movl    %ecx, 16(%eax)
        movl    (%esp), %ecx
        movl    %ecx, 20(%eax)
        xorl    %eax, %eax
        retl

        .globl  longjmp
longjmp:
        movl    4(%esp), %edx           // the buffer
        movl    8(%esp), %eax           // the value; 0 becomes 1
        testl   %eax, %eax
        jnz     1f
        incl    %eax
1:      movl    0(%edx), %ebx
        movl    4(%edx), %esi
        movl    8(%edx), %edi
        movl    12(%edx), %ebp
        movl    16(%edx), %esp
        jmpl    *20(%edx)
