// The MZ header of the DOS engine. Every number in it comes from the linker
// script, so the header always describes the program that was linked: the
// load image is the code segment followed by the data segment, and the one
// relocation entry makes DOS add the load segment to the data segment's
// paragraph in the start-up code.
        .section .mz_header, "a"
        .globl  mz_header
mz_header:
        .ascii  "MZ"
        .short  __mz_last_page_bytes    // bytes used in the last 512-byte page
        .short  __mz_pages              // pages of header plus load image
        .short  1                       // relocation entries
        .short  __mz_header_paragraphs
        .short  __mz_extra_paragraphs   // minimum memory beyond the load image
        .short  __mz_extra_paragraphs   // maximum: no more, so EXEC finds memory free
        .short  __data_paragraph        // SS, relative to the load segment
        .short  __stack_top             // SP
        .short  0                       // checksum
        .short  _start                  // IP
        .short  0                       // CS, relative to the load segment
        .short  mz_relocation_table - mz_header
        .short  0                       // overlay number
mz_relocation_table:
        .short  data_segment_fixup      // offset in the code segment
        .short  0                       // segment, relative to the load segment
        // The PayloadLocator stands here, behind the relocation table; the
        // image builder fills it in.
        .fill   14, 1, 0
        .balign 16, 0
