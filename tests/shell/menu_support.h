// A fixture for the menu: programs in archives on A:, an empty C:, the catalog
// (with optional extra messages), and a key script whose held keys mark the
// moments at which the screen is looked at.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arj_builder.h"
#include "scripted_console.h"
#include "shell/program_table.h"
#include "test_support.h"

namespace kel {

constexpr int kHold = -1;  // in a key script: the next key waits, and the screen is kept

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Adds a program whose archive (in A:) holds the members and carries the script.
  ProgramEntry& add_program(const std::string& name, const std::string& script, const std::vector<ArjMember>& members);
  // Runs the menu with the keys; extra catalog text is appended to the shipped one.
  int run(std::vector<int> keys, const std::string& extra_catalog = "");
  // A screen kept at a held key (0 = the first), as text of a row.
  std::string row(size_t screen, int r, int first = 0, int count = 80) const;
  uint8_t attribute(size_t screen, int column, int r) const;
  std::string a(const std::string& rel) const { return dirs_.path("a/" + rel); }
  std::string c(const std::string& rel) const { return dirs_.path("c/" + rel); }

  TempDirs dirs_;
  platform::ScriptedConsole* console_ = nullptr;
  std::vector<char> catalog_;
};

}  // namespace kel
