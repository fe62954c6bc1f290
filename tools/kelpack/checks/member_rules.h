// What the installer needs of the member names of one archive: each name safe
// (the installer's own name guard keeps it), each component a DOS 8.3 name, no
// two names that one DOS folder would take for the same file, and every output
// path within the installer's 79 characters below the target directory.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace kel::pack {

// A DOS path component as DOS makes it of a longer host name: upper case, the
// name cut to eight characters and the extension to three.
std::string dos_short_form(const std::string& component);

// The directory the installer writes an archive into by default: the program
// directory (the script's PRGDIR, else C:\KEL\) and the script's DIR, with a
// trailing backslash, upper case.
std::string default_target(const std::string& program_directory, const std::string& dir);

class MemberNameRules {
 public:
  // target: the directory the names are checked below; empty skips that check.
  explicit MemberNameRules(std::string target) : target_(std::move(target)) {}

  struct Finding {
    bool long_name = false;           // a component is not of the 8.3 form
    std::vector<std::string> errors;  // the installer would skip, clash or overflow
  };
  // Checks one name ('/' or '\' separators) against the rules and the names
  // added before it.
  Finding add(const std::string& name);

 private:
  // Registers key (a DOS form) for original; an error text when it clashes.
  std::string claim(const std::string& key, const std::string& original, bool folder);

  struct Claim {
    std::string original;
    bool folder;
  };
  std::string target_;
  std::map<std::string, Claim> claimed_;
};

}  // namespace kel::pack
