// Installer images for the end-to-end tests, made with kelpack or by hand.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace kel {

extern const std::string kKelinst;
extern const std::string kKelpackBinary;

// Writes files (relative path, content) below dir.
void write_tree(const std::string& dir, const std::vector<std::pair<std::string, std::string>>& files);
// kelpack create; returns its exit status.
int pack_archive(const std::string& archive, const std::string& tree, const std::string& script,
                 const std::string& extra = "");
// kelpack image; returns its exit status.
int pack_image(const std::string& image, const std::vector<std::string>& archives, const std::string& extra = "");
// An image from raw payload records (name, bytes), in this order.
void write_raw_image(const std::string& image, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& records,
                     const std::string& code = "ZQ", bool good_signatures = true);
// A method-4 member of eight letters, then matches of 256 bytes at distance 1:
// 256 x matches bytes long but only 3 x matches packed, so that writing it
// takes long enough to be interrupted.
struct ArjMember;
ArjMember long_matches_member(const std::string& name, size_t matches);
// The RESOURCE.ARJ an image carries (the shipped catalog, stored).
std::vector<uint8_t> catalog_archive();

// Runs kelinst with the environment (drive mappings) from the working folder cwd;
// standard input from /dev/null. Collects standard output and the exit status.
std::string run_kelinst(const std::string& cwd, const std::string& env, const std::string& args, int* status);

}  // namespace kel
