/*
 * Support for the menu tests. SetUp routes console output and keys through the scripted console,
 * resets shell state and points the archive machinery at fresh A: and C: folders. add_program
 * packs an archive on A: and registers it as a program entry with its script applied. run loads
 * the shipped catalog with any extra text, queues the keys, then runs the menu. row and attribute
 * read characters and colours from the screens the console captured.
 */
#include "menu_support.h"

#include <cstring>
#include <deque>

#include "archive/crc.h"
#include "archive/extract.h"
#include "archive/input.h"
#include "archive/output.h"
#include "archive/progress.h"
#include "console/screen.h"
#include "console/windows.h"
#include "console_support.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "resources/catalog.h"
#include "resources/shipped_catalog.h"
#include "shell/menu.h"
#include "shell/program_script.h"
#include "shell/startup.h"

namespace kel {

void MenuTest::SetUp() {
  console_ = &use_scripted_console();
  shell_reset();
  reset_archive_machine(dirs_.make("a"), dirs_.make("c"));
  g_shell.installer_path = "A:\\SETUP.EXE";
  std::strcpy(g_shell.source_directory, "A:\\");
}

void MenuTest::TearDown() {
  // The archive, the output file and every DOS handle are closed, so no open file reaches the next
  // test.
  archive_close();
  close_output();
  platform::dos_close_all();
}

ProgramEntry& MenuTest::add_program(const std::string& name, const std::string& given_script,
                                    const std::vector<ArjMember>& members) {
  // As kelpack stores scripts: without their final line ends.
  std::string script = given_script;
  while (!script.empty() && script.back() == '\n') script.pop_back();
  // Trailing line feeds were stripped above, so both the archive and the entry see the script
  // without them.
  write_file(a(name), build_arj(members, script));
  ProgramEntry& entry = g_shell.programs[g_shell.program_count++];
  std::strcpy(entry.name, name.c_str());
  // A deque does not move its elements when one is added, so each c_str pointer stays valid. The
  // deque is never cleared, so it outlives every test.
  static std::deque<std::string> paths;  // entries keep pointers into it
  paths.push_back("A:\\" + name);
  entry.archive_path = paths.back().c_str();
  apply_install_script(entry, script.c_str());
  return entry;
}

int MenuTest::run(std::vector<int> keys, const std::string& extra_catalog) {
  std::string text(reinterpret_cast<const char*>(kShippedCatalog), kShippedCatalogSize);
  text += extra_catalog;
  // The text is held in catalog_ with a closing NUL, so the parsed messages have a buffer that
  // outlives this call.
  catalog_.assign(text.begin(), text.end());
  catalog_.push_back('\0');
  parse_message_catalog(catalog_.data());
  // A key after kHold gets 1<<20 as its second value, the next held key 2<<20, and so on; other
  // keys get 0. For example, {kHold, 13, 27, kHold, 32} gives 13 1048576, 27 0 and 32 2097152.
  uint32_t hold_at = 1u << 20;
  bool hold = false;
  for (int k : keys) {
    if (k == kHold) {
      hold = true;
      continue;
    }
    console_->keys.push_back({k, hold ? hold_at : 0});
    if (hold) hold_at += 1u << 20;
    hold = false;
  }
  return run_menu();
}

std::string MenuTest::row(size_t screen, int r, int first, int count) const {
  const std::string& cells = console_->held_screens.at(screen);
  std::string s;
  // Each captured cell is two bytes, the character and then its attribute, in rows of 80 columns;
  // row 1, column 3 is at index 2*(80+3) = 166, and its attribute is at 167.
  for (int col = first; col < first + count; ++col) s.push_back(cells.at(static_cast<size_t>(2 * (r * 80 + col))));
  return s;
}

uint8_t MenuTest::attribute(size_t screen, int column, int r) const {
  return static_cast<uint8_t>(console_->held_screens.at(screen).at(static_cast<size_t>(2 * (r * 80 + column) + 1)));
}

}  // namespace kel
