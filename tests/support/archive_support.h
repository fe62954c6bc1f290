// A fixture for the archive tests: A: holds the reference archives, C: is empty,
// the catalog is loaded and the console scripted.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripted_console.h"
#include "test_support.h"

namespace kel {

std::string reference_archives();  // tests/data/archives

class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Copies reference archives (by name) into A:'s folder.
  void copy_reference(const std::vector<std::string>& names);
  std::string a(const std::string& rel) const { return dirs_.path("a/" + rel); }
  std::string c(const std::string& rel) const { return dirs_.path("c/" + rel); }
  // The reference tree's file.
  static std::vector<uint8_t> tree_file(const std::string& rel);
  static std::vector<uint8_t> with_crlf(const std::vector<uint8_t>& bytes);

  TempDirs dirs_;
  platform::ScriptedConsole* console_ = nullptr;
};

}  // namespace kel
