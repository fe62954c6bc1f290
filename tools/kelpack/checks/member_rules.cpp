/*
 * Checks member names the way the installer will see them. `add` rejects a name that is too long
 * or that `reduce_member_name` refuses. It then splits the reduced name into components and builds
 * a DOS key one component at a time. Each prefix is registered in `claimed_` through `claim`, so
 * every later name is compared with every earlier one. Order matters: the first name to take a key
 * keeps it, and only later names are reported.
 */
#include "checks/member_rules.h"

#include <cstring>

#include "format/dos_name.h"
#include "fs/compose_path.h"
#include "fs/member_name.h"
#include "shell/program_table.h"

namespace kel::pack {
namespace {

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Each separator closes a part, so a leading, doubled or trailing separator yields an empty
// component ("a//b" gives "a", "", "b").
std::vector<std::string> components(const std::string& name) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : name) {
    if (c == '/' || c == '\\') {
      parts.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  parts.push_back(part);
  return parts;
}

}  // namespace

std::string dos_short_form(const std::string& component) {
  char form[13];
  size_t n = dos_short_name(component.data(), component.size(), form);
  return std::string(form, n);
}

// With an empty `program_directory` and `dir` "/game", the result is the default directory
// upper-cased plus "GAME\", because leading separators are stripped and one trailing backslash is
// ensured.
std::string default_target(const std::string& program_directory, const std::string& dir) {
  std::string target = upper(program_directory.empty() ? std::string(kDefaultProgramDirectory) : program_directory);
  if (target.back() != '\\') target += '\\';
  std::string sub = upper(dir);
  while (!sub.empty() && (sub.front() == '\\' || sub.front() == '/')) sub.erase(0, 1);
  for (char& c : sub)
    if (c == '/') c = '\\';
  if (!sub.empty()) target += sub + (sub.back() == '\\' ? "" : "\\");
  return target;
}

// The first claim of a key wins. Two folders may share a key, as with "Data/x" and "DATA/y". The
// same original claimed again is not reported.
std::string MemberNameRules::claim(const std::string& key, const std::string& original, bool folder) {
  auto [it, fresh] = claimed_.emplace(key, Claim{original, folder});
  if (fresh) return "";
  if (it->second.folder && folder) return "";
  if (it->second.original == original) return "";
  return "on DOS it is the same " + std::string(folder && it->second.folder ? "folder" : "name") + " as " +
         it->second.original;
}

MemberNameRules::Finding MemberNameRules::add(const std::string& name) {
  Finding finding;
  char reduced[kPathSize];
  // Rejecting here keeps the reduced copy within the `kPathSize` buffer `reduced`.
  if (name.size() >= kPathSize) {
    finding.errors.push_back("a name of " + std::to_string(name.size()) +
                             " characters; the installer's paths hold 79");
    return finding;
  }
  if (!reduce_member_name(name.c_str(), reduced)) {
    finding.errors.push_back(
        "the installer skips this name: it leads outside the target, names a device or holds bytes no DOS name "
        "holds");
    return finding;
  }
  std::vector<std::string> parts = components(reduced);
  std::string key, original;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (!dos_name_fits(part.data(), part.size())) finding.long_name = true;
    if (i > 0) {
      key += '\\';
      original += '/';
    }
    key += dos_short_form(part);
    original += part;
    // Every prefix except the last is a folder, so only a file can clash with a folder or another
    // file.
    std::string clash = claim(key, original, i + 1 < parts.size());
    if (!clash.empty()) {
      finding.errors.push_back(clash);
      break;
    }
  }
  if (!target_.empty()) {
    // `target_` ends in a backslash and `key` has none at its end, so this is the installed path's
    // full length.
    std::string path = target_ + key;
    if (path.size() >= kPathSize)
      finding.errors.push_back("installed as " + path + " (" + std::to_string(path.size()) +
                               " characters), longer than the installer's 79");
  }
  return finding;
}

}  // namespace kel::pack
