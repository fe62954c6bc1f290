/* A small-model MZ program: the header, then the code segment (at most 64 KB,
 * addresses from 0), then the data segment (read-only data, data, zero-filled
 * data, heap and stack, addresses from 0 again: 64 KB in memory), then the
 * ring segment (the decoders' ring buffer and the screen page, reached through
 * GS). */
OUTPUT_FORMAT("elf32-i386")
ENTRY(_start)

STACK_BYTES = 10240;  /* message boxes lay out their text in a few KB of locals */

/* The segments overlap in addresses (each starts at 0), so each section names
 * its own program header. */
PHDRS
{
  header PT_LOAD;
  code PT_LOAD;
  data PT_LOAD;
  ring PT_LOAD;
}

SECTIONS
{
  .mz_header 0 : AT(0) { KEEP(*(.mz_header)) } :header
  __mz_header_bytes = SIZEOF(.mz_header);

  .text 0 : AT(__mz_header_bytes) {
    KEEP(*(.startup))
    *(.text .text.*)
  } :code
  __code_bytes = SIZEOF(.text);
  __data_load = ALIGN(__mz_header_bytes + __code_bytes, 16);

  /* No object may lie at offset 0: that is the null pointer. */
  .data 0 : AT(__data_load) {
    LONG(0) LONG(0)
    *(.rodata .rodata.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT(.init_array.*))) KEEP(*(.init_array))
    __init_array_end = .;
    *(.data .data.*)
    . = ALIGN(16);
  } :data
  __data_file_bytes = SIZEOF(.data);

  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*) *(COMMON)
    . = ALIGN(16);
    __bss_end = .;
  } :data
  __heap_start = .;

  .ring_segment 0 (NOLOAD) : {
    *(.ring_segment)
    . = ALIGN(16);
  } :ring
  __ring_paragraphs = SIZEOF(.ring_segment) / 16;

  __stack_top = 0xFFF0;
  __heap_end = __stack_top - STACK_BYTES;

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) *(.dtors*) }

  __mz_file_bytes = __data_load + __data_file_bytes;
  __mz_last_page_bytes = __mz_file_bytes % 512;
  __mz_pages = (__mz_file_bytes + 511) / 512;
  __mz_header_paragraphs = __mz_header_bytes / 16;
  __data_paragraph = (__data_load - __mz_header_bytes) / 16;
  __mz_extra_paragraphs = (0x10000 - __data_file_bytes) / 16 + __ring_paragraphs;
}

ASSERT(__code_bytes <= 0x10000, "the code segment exceeds 64 KB")
ASSERT(__heap_start + HEAP_BYTES_PROMISED <= __heap_end,
       "the data segment leaves less heap than KEL_DOS_HEAP_BYTES, which kelpack counts on")
