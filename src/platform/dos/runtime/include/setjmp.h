// Non-local jumps (the recovery points of the DOS engine).
#pragma once
typedef unsigned long jmp_buf[6];
extern "C" {
int setjmp(jmp_buf buffer) __attribute__((returns_twice));
[[noreturn]] void longjmp(jmp_buf buffer, int value);
}
