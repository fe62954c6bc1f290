// The installer's global state: directories, origin line, installer path and the
// program table.
#pragma once

#include <cstdint>

#include "fs/compose_path.h"

namespace kel {

constexpr int kMaxPrograms = 10;

struct ProgramEntry {
  char name[13] = {};
  const char* archive_path = nullptr;
  const char* batch = nullptr;
  const char* confect = nullptr;
  const char* dir = nullptr;
  const char* exec = nullptr;
  const char* title = nullptr;
  const char* desc = nullptr;
  uint32_t archive_offset = 0;
  uint32_t size = 0;
  bool install_tried = false;   // a named archive (F) whose install was begun
  bool install_failed = false;  // a named archive (F) that did not install completely
};

// The program directory the installer starts with, until a script's PRGDIR.
constexpr const char* kDefaultProgramDirectory = "C:\\KEL\\";

struct ShellState {
  char program_directory[kPathSize] = "C:\\KEL\\";  // kDefaultProgramDirectory
  char batch_directory[kPathSize] = "C:\\";
  char origin_line[kPathSize] = {};
  const char* installer_path = nullptr;
  char source_directory[kPathSize] = {};
  uint32_t catalog_offset = 0;
  ProgramEntry programs[kMaxPrograms];
  int program_count = 0;
  int named_count = 0;
  // Archives named with F that found the program table full.
  int named_left_out = 0;
};
extern ShellState g_shell;

// Copies text into a fixed buffer, cutting it to fit.
void copy_cut(char* destination, size_t size, const char* text);

}  // namespace kel
