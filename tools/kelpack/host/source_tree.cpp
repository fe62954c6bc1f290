/*
 * Walks a host folder recursively to list the files kelpack packs. Walk keeps the lexical and the
 * canonical form of the root and, in open_, the canonical folders on the current descent. folder
 * lists a directory and hands each entry to entry, which checks links with link_stays_inside
 * before following them and recurses into folders. collect_sources runs one walk and sorts the
 * result by name.
 */
#include "host/source_tree.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>

#include "host/staged_output.h"

namespace kel::pack {
namespace {

namespace fs = std::filesystem;

// Links are followed through at most this many steps, as the host's own limit.
constexpr int kLinkSteps = 40;

// Compares whole path components, so root /a/b does not contain /a/bc. A trailing empty component
// of root, left by a final slash, ends the comparison early.
bool inside(const fs::path& root, const fs::path& p) {
  auto r = root.begin(), q = p.begin();
  for (; r != root.end() && !r->empty(); ++r, ++q)
    if (q == p.end() || *r != *q) return false;
  return true;
}

class Walk {
 public:
  Walk(const fs::path& root, std::vector<SourceFile>& files, std::vector<std::string>& errors)
      : files_(files), errors_(errors) {
    std::error_code ec;
    // Both forms of the root are needed: each lexical link step is checked against root_, and
    // where the host finally leads is checked against real_root_.
    root_ = fs::absolute(root, ec).lexically_normal();
    real_root_ = fs::canonical(root, ec);
  }

  void folder(const fs::path& host, const std::string& name) {
    std::error_code ec;
    fs::path real = fs::canonical(host, ec);
    // A folder that is already open on the current descent means a link loops back into one of its
    // own ancestors. Because it is erased on the way out, a folder reached by two separate links
    // is still walked twice.
    if (!ec && !open_.insert(real).second) {
      errors_.push_back(host.string() + ": a link leads back into a folder that holds it");
      return;
    }
    fs::directory_iterator it(host, ec), end;
    if (ec) {
      errors_.push_back(host_error(host.string(), ec.value()));
      return;
    }
    for (; it != end; it.increment(ec)) {
      if (ec) break;
      // Names always use '/' and grow from the folder's own relative path.
      entry(it->path(), name.empty() ? it->path().filename().string() : name + "/" + it->path().filename().string());
    }
    // An iteration error stops this folder and is reported once.
    if (ec) errors_.push_back(host_error(host.string(), ec.value()));
    open_.erase(real);
  }

 private:
  void entry(const fs::path& host, const std::string& name) {
    std::error_code ec;
    fs::file_status s = fs::symlink_status(host, ec);
    if (ec) {
      errors_.push_back(host_error(host.string(), ec.value()));
      return;
    }
    // A link is checked before anything follows it; a link that leads outside is reported there
    // and skipped here.
    if (fs::is_symlink(s) && !link_stays_inside(host)) return;
    if (fs::is_symlink(s)) {
      s = fs::status(host, ec);
      if (ec) {
        errors_.push_back(host.string() + ": broken symbolic link: " + ec.message());
        return;
      }
    }
    if (fs::is_directory(s)) {
      folder(host, name);
    } else if (fs::is_regular_file(s)) {
      // The file is opened and closed at once only to prove it is readable; nothing is read.
      int fd = ::open(host.c_str(), O_RDONLY | O_NONBLOCK);
      if (fd < 0) {
        errors_.push_back(host_error(host.string(), errno));
        return;
      }
      ::close(fd);
      // For a link, both the host path and the name are the link's own, not its target's.
      files_.push_back({host.string(), name});
    } else {
      errors_.push_back(host.string() + ": neither a file nor a folder");
    }
  }

  // Follows a link lexically, step by step; each step must stay inside the
  // folder, and so must where the host finally takes it.
  bool link_stays_inside(const fs::path& link) {
    std::error_code ec;
    fs::path at = fs::absolute(link, ec).lexically_normal();
    // After kLinkSteps steps the loop just ends, and the canonical check below decides.
    for (int step = 0; step < kLinkSteps; ++step) {
      fs::path target = fs::read_symlink(at, ec);
      if (ec) {
        errors_.push_back(host_error(link.string(), ec.value()));
        return false;
      }
      // A relative target is taken from the link's folder, and ".." is folded lexically. For
      // example, link /r/a/l pointing to "../../x" gives /x, which is outside root /r.
      at = (target.is_absolute() ? target : at.parent_path() / target).lexically_normal();
      if (!inside(root_, at)) {
        errors_.push_back(link.string() + ": a symbolic link to " + target.string() +
                          ", outside the folder; links are packed only when they stay inside it");
        return false;
      }
      if (!fs::is_symlink(fs::symlink_status(at, ec))) break;
    }
    fs::path real = fs::canonical(link, ec);
    if (ec) {
      errors_.push_back(link.string() + ": broken symbolic link: " + ec.message());
      return false;
    }
    // The canonical path also catches a link that passes through folders that are themselves
    // links, which the lexical steps do not resolve.
    if (!inside(real_root_, real)) {
      errors_.push_back(link.string() + ": a symbolic link that leads outside the folder (to " + real.string() +
                        "); links are packed only when they stay inside it");
      return false;
    }
    return true;
  }

  fs::path root_, real_root_;
  std::set<fs::path> open_;
  std::vector<SourceFile>& files_;
  std::vector<std::string>& errors_;
};

}  // namespace

std::vector<SourceFile> collect_sources(const std::string& folder, std::vector<std::string>& errors) {
  std::vector<SourceFile> files;
  Walk walk(folder, files, errors);
  walk.folder(folder, "");
  // Sorting by name makes the order independent of the host's directory order; std::string
  // compares byte by byte.
  std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.name < b.name; });
  return files;
}

}  // namespace kel::pack
