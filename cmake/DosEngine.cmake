# DOS programs from the same sources: Debian's clang as a freestanding 16-bit
# real-mode compiler (32-bit code with operand prefixes, for a 386 or later),
# ld.lld with the small-model MZ linker script, llvm-objcopy to cut the file.
# The host build may use any compiler; these commands call clang themselves.
find_program(KEL_DOS_CLANG NAMES clang++ clang++-14 REQUIRED)
find_program(KEL_DOS_LLD NAMES ld.lld ld.lld-14 REQUIRED)
find_program(KEL_DOS_OBJCOPY NAMES llvm-objcopy llvm-objcopy-14 REQUIRED)

set(KEL_DOS_DIR ${CMAKE_SOURCE_DIR}/src/platform/dos)
set(KEL_DOS_FLAGS
  --target=i386-unknown-none -m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti
  -fno-threadsafe-statics -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-pic
  -fno-stack-protector -fomit-frame-pointer -mno-sse -mno-mmx -mno-80387 -Os -std=c++20
  -Wall -Wextra -nostdinc++ -isystem ${KEL_DOS_DIR}/runtime/include -I${CMAKE_SOURCE_DIR}/src
  -DKEL_HOST_DOS=1)
if(KEL_WERROR)
  list(APPEND KEL_DOS_FLAGS -Werror)
endif()
file(GLOB KEL_DOS_RUNTIME_SOURCES CONFIGURE_DEPENDS
  ${KEL_DOS_DIR}/runtime/*.cpp ${KEL_DOS_DIR}/runtime/*.S)
set(KEL_DOS_BASE_SOURCES
  ${KEL_DOS_DIR}/mz_header.S ${KEL_DOS_DIR}/start.S ${KEL_DOS_DIR}/dos_services.cpp
  ${KEL_DOS_DIR}/far_memory.cpp ${KEL_DOS_DIR}/program_segment.cpp ${KEL_DOS_DIR}/bios.cpp
  ${KEL_DOS_RUNTIME_SOURCES})

# The heap every DOS program of this build is linked with at least (dos.ld checks
# it): the catalog and the install scripts' values live there, and kelpack judges
# an image's catalog and scripts against it.
# Ten programs whose scripts are as long as an archive comment gets fit beside
# the shipped catalog: a 2047-character script keeps at most 2052 bytes there
# (its texts, each with a four-byte block head and rounded up to four bytes), the
# catalog takes 2312, 22,832 in all. The engine leaves 24,080, its test build
# 23,968: room beside that for the paths of archives found beside the image.
set(KEL_DOS_HEAP_BYTES 22832)

# kel_dos_program(NAME OUTPUT file SOURCES ... [DEFINES ...]): links the DOS
# base (start-up, services, runtime) with the sources into OUTPUT.
function(kel_dos_program name)
  cmake_parse_arguments(P "" "OUTPUT" "SOURCES;DEFINES" ${ARGN})
  set(objects)
  set(defines)
  # Ninja makes an output's folder itself; the Makefile generators do not, and
  # clang writes the object's dependency file there before the object.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/dos/${name})
  foreach(d ${P_DEFINES})
    list(APPEND defines -D${d})
  endforeach()
  foreach(src ${KEL_DOS_BASE_SOURCES} ${P_SOURCES})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
    string(REGEX REPLACE "[/.]" "_" stem ${rel})
    set(obj ${CMAKE_BINARY_DIR}/dos/${name}/${stem}.o)
    set(flags ${KEL_DOS_FLAGS} ${defines})
    if(src MATCHES "/runtime/")
      list(APPEND flags -fno-builtin)  # the memory functions must not call themselves
    endif()
    if(src MATCHES "/crc32\\.cpp$|/decode/(huffman|method4)\\.cpp$")
      # Every byte of an archive passes the CRC and the decoders' runs: speed
      # before size there (0.9 KB more code; at -Os method 4 runs 20% slower).
      list(APPEND flags -O2)
    endif()
    add_custom_command(OUTPUT ${obj}
      COMMAND ${KEL_DOS_CLANG} ${flags} -MD -MF ${obj}.d -c ${src} -o ${obj}
      DEPENDS ${src} DEPFILE ${obj}.d
      COMMENT "DOS ${rel}" VERBATIM)
    list(APPEND objects ${obj})
  endforeach()
  set(elf ${CMAKE_BINARY_DIR}/dos/${name}/${name}.elf)
  add_custom_command(OUTPUT ${P_OUTPUT}
    COMMAND ${KEL_DOS_LLD} -T ${KEL_DOS_DIR}/dos.ld --defsym=HEAP_BYTES_PROMISED=${KEL_DOS_HEAP_BYTES} --no-check-sections -Map ${elf}.map -o ${elf} ${objects}
    COMMAND ${KEL_DOS_OBJCOPY} -O binary ${elf} ${P_OUTPUT}
    DEPENDS ${objects} ${KEL_DOS_DIR}/dos.ld
    COMMENT "DOS program ${name}" VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${P_OUTPUT})
endfunction()

# The installer's DOS engine: the core with the DOS host. The fast decoders and
# decoding ahead stay on Linux.
file(GLOB KEL_DOS_CORE_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/format/*.cpp ${CMAKE_SOURCE_DIR}/src/fs/*.cpp
  ${CMAKE_SOURCE_DIR}/src/archive/*.cpp ${CMAKE_SOURCE_DIR}/src/decode/*.cpp
  ${CMAKE_SOURCE_DIR}/src/resources/*.cpp ${CMAKE_SOURCE_DIR}/src/console/*.cpp
  ${CMAKE_SOURCE_DIR}/src/shell/*.cpp)
list(FILTER KEL_DOS_CORE_SOURCES EXCLUDE REGEX "/(decode_ahead|decode_extras|header_peek|output_window|[a-z0-9_]*_fast|fast_[a-z0-9_]*)\\.cpp$")
file(GLOB KEL_DOS_HOST_SOURCES CONFIGURE_DEPENDS ${KEL_DOS_DIR}/host_*.cpp)
set(KEL_DOS_ENGINE_SOURCES ${KEL_DOS_CORE_SOURCES} ${KEL_DOS_HOST_SOURCES}
  ${KEL_DOS_DIR}/test_hooks.cpp ${CMAKE_SOURCE_DIR}/src/setup.cpp)
kel_dos_program(dos_engine OUTPUT ${CMAKE_BINARY_DIR}/dos/SETUP.EXE SOURCES ${KEL_DOS_ENGINE_SOURCES})
# The test build: keys from a file, the screen written to files (tests only).
kel_dos_program(dos_engine_test OUTPUT ${CMAKE_BINARY_DIR}/dos/SETUPT.EXE SOURCES ${KEL_DOS_ENGINE_SOURCES}
  DEFINES KEL_DOS_TEST_HOOKS=1)
