/*
 * Decides which packed files are text by testing each shell-style pattern, case-insensitively
 * through fnmatch, against a file's full path and its last part, counting each pattern's hits in
 * matched_. warnings reads those counts, so its matched-nothing report holds only once every file
 * has gone through matches.
 */
#include "text_patterns.h"

#include <fnmatch.h>

namespace kel::pack {

TextPatterns::TextPatterns(std::vector<std::string> patterns)
    : patterns_(std::move(patterns)), matched_(patterns_.size(), 0) {}

bool TextPatterns::matches(const std::string& name) {
  // For DOCS/README.TXT base is README.TXT; a name without '/' is its own base.
  size_t slash = name.find_last_of('/');
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  bool any = false;
  // Every pattern is tried, with no stop at the first hit, so each pattern that fits gets counted.
  for (size_t i = 0; i < patterns_.size(); ++i) {
    const char* p = patterns_[i].c_str();
    if (::fnmatch(p, name.c_str(), FNM_CASEFOLD) == 0 || ::fnmatch(p, base.c_str(), FNM_CASEFOLD) == 0) {
      ++matched_[i];
      any = true;
    }
  }
  return any;
}

std::vector<std::string> TextPatterns::warnings() const {
  std::vector<std::string> out;
  for (size_t i = 0; i < patterns_.size(); ++i) {
    const std::string& p = patterns_[i];
    std::string quoted = "--text '" + p + "'";
    // The checks run in order, so one pattern gets at most one warning.
    if (p.find('\\') != std::string::npos)
      out.push_back(quoted + " cannot match: paths below the folder are written with '/' (DOCS/*.TXT)");
    else if (p.find('[') != std::string::npos && p.find(']', p.find('[')) == std::string::npos)
      out.push_back(quoted + " cannot match as meant: its '[' opens no set (a set is closed with ']'), so it stands "
                    "for itself");
    else if (matched_[i] == 0)
      out.push_back(quoted + " matched no file, so none is installed as text by it (a pattern is matched against "
                    "a file's name, as README.TXT or *.TXT, or its path below the folder, as DOCS/*.TXT)");
  }
  return out;
}

}  // namespace kel::pack
