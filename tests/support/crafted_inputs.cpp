/*
 * Prepares the crafted failure cases. crafted_cases lists each case with its expected message and
 * exit status. put_crafted_inputs copies the prebuilt archives under upper-case names and builds
 * three one-member archives with the arj tool. crafted_message turns a case into the exact text
 * expected on screen. The inputs must be in place before a case runs.
 */
#include "crafted_inputs.h"

#include <cctype>
#include <filesystem>

#include "test_support.h"

namespace kel {

namespace {

namespace fs = std::filesystem;

const std::string kTree = KEL_SOURCE_DIR "/tests/data/archives/tree";
const std::string kCrafted = KEL_SOURCE_DIR "/tests/data/crafted/";

// NAME.ARJ in work: the reference tree's sub/deep/x.txt under the script.
std::string one_member_archive(const std::string& work, const std::string& name, const std::string& script) {
  // The script becomes the archive comment through -z: it is written to a file first and removed
  // after. A nonzero arj status gives an empty path.
  std::string archive = work + "/" + name + ".ARJ", comment = work + "/" + name + ".scr";
  write_file(comment, script);
  int status =
      run_command("cd " + kTree + " && arj a -m1 -y -z" + comment + " " + archive + " sub/deep/x.txt >/dev/null");
  fs::remove(comment);
  return status == 0 ? archive : "";
}

}  // namespace

const std::vector<CraftedCase>& crafted_cases() {
  // Built once, on the first call; the returned reference stays valid for the rest of the run.
  static const std::vector<CraftedCase> cases = {
      {"BOMB", "Cannot read from file", "", 2},
      {"FAR", "Cannot read from file", "", 2},
      {"TOP", "Cannot read from file", "", 2},
      {"ZERO", "Cannot read from file", "", 2},
      {"EMPTY", "Cannot read from file", "", 2},
      {"DEVCON", "Cannot creat subdirectory", "CON\\SUB", 2},
      {"DEVNUL", "Cannot creat subdirectory", "NUL\\X", 2},
      // The script is read, the install ends at the header: a fatal message
      // under the start-up's error point.
      {"TRUNC", "Cannot read from file", "", 255},
  };
  return cases;
}

std::vector<std::string> put_crafted_inputs(const std::string& folder, const std::string& work) {
  for (const char* f : {"bomb.arj", "far.arj", "far.a01", "top.arj", "top.a01", "zero.arj", "zero.a01", "empty.arj",
                        "empty.a01"}) {
    std::string upper = f;
    // "bomb.arj" goes in as "BOMB.ARJ"; the cast to unsigned char keeps toupper defined for any
    // byte.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    fs::copy_file(kCrafted + f, folder + "/" + upper, fs::copy_options::overwrite_existing);
  }
  std::string whole = one_member_archive(work, "TRUNC", "#DIR TRUNC");
  std::string devcon = one_member_archive(work, "DEVCON", "#DIR CON");
  std::string devnul = one_member_archive(work, "DEVNUL", "#DIR NUL\\X");
  // If any arj run failed, the result is empty, though the folder may already hold the copied
  // archives.
  if (whole.empty() || devcon.empty() || devnul.empty()) return {};
  // Cut 10 bytes into the first member's header, behind the main header.
  std::vector<uint8_t> trunc = read_file(whole);
  // Bytes 2 and 3 hold the main header's basic size, low byte first. With a size of 40, the file
  // keeps 4 + 40 + 4 + 2 = 50 bytes of main header and 10 bytes of the member's header.
  trunc.resize(4 + (trunc[2] | (trunc[3] << 8)) + 4 + 2 + 10);
  write_file(folder + "/TRUNC.ARJ", trunc);
  // TRUNC.ARJ lies only in the folder; just the two device archives are returned for the image to
  // carry.
  return {devcon, devnul};
}

std::string crafted_message(const CraftedCase& k, const std::string& target) {
  // A non-empty below adds the target and the folder, so DEVCON gives "Cannot creat subdirectory
  // C:\KEL\CON\SUB".
  return std::string(k.message) + (*k.below ? " " + target + "\\" + k.below : "");
}

}  // namespace kel
