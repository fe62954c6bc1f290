/*
 * Maps a later volume of a multi-volume set to the first volume of that set. It looks in the same
 * folder for a regular file with the same stem, ignoring case, whose extension is not a two-digit
 * volume extension.
 */
#include "host/set_start.h"

#include <cctype>
#include <filesystem>
#include <vector>

namespace kel::pack {
namespace {

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The volume number of a later volume's extension (".A01" is 1), or 0.
int later_volume(const std::string& extension) {
  // Only "." followed by A and exactly two digits counts, in any case. For example, ".a05" gives
  // 5, while ".A00" and ".A5" give 0 and are treated as no later volume.
  std::string e = upper(extension);
  if (e.size() != 4 || e[1] != 'A' || !std::isdigit(static_cast<unsigned char>(e[2])) ||
      !std::isdigit(static_cast<unsigned char>(e[3])))
    return 0;
  return (e[2] - '0') * 10 + (e[3] - '0');
}

}  // namespace

std::string set_start(const std::string& file, std::string& note, std::string& error) {
  namespace fs = std::filesystem;
  fs::path path(file);
  int number = later_volume(path.extension().string());
  if (number == 0) return file;
  std::string stem = upper(path.stem().string());
  fs::path folder = path.parent_path();
  std::vector<fs::path> firsts;
  std::error_code ec;
  // An error while reading the folder just ends the scan, so an unreadable folder leads to the
  // "not beside it" error below.
  for (auto it = fs::directory_iterator(folder.empty() ? fs::path(".") : folder, ec);
       !ec && it != fs::directory_iterator(); it.increment(ec)) {
    fs::path name = it->path().filename();
    if (upper(name.stem().string()) != stem || later_volume(name.extension().string()) != 0 ||
        !it->is_regular_file(ec))
      continue;
    // A .ARJ file goes to the front, so it wins over every other candidate. Other extensions keep
    // the host's directory order.
    if (upper(name.extension().string()) == ".ARJ")
      firsts.insert(firsts.begin(), name);
    else
      firsts.push_back(name);
  }
  // The first volume has no number, so GAME.A01 is reported as volume 2.
  std::string volume = "volume " + std::to_string(number + 1);
  if (firsts.empty()) {
    // The suggested name keeps the case of the given stem but asks for an upper-case .ARJ.
    fs::path wanted = folder / (path.stem().string() + ".ARJ");
    error = file + " is " + volume + " of a set whose first volume (" + wanted.string() +
            ") is not beside it; give the first volume, with the others beside it";
    return "";
  }
  fs::path first = folder / firsts.front();
  note = file + " is " + volume + " of a set; reading the set from its first volume, " + first.string();
  return first.string();
}

}  // namespace kel::pack
