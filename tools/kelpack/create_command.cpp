#include "create_command.h"

#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "archive/write/volume_writer.h"
#include "checks/install_checks.h"
#include "checks/member_rules.h"
#include "format/dos_name.h"
#include "host/host_read.h"
#include "host/line_ends.h"
#include "host/older_volumes.h"
#include "host/packing.h"
#include "host/session.h"
#include "host/source_tree.h"
#include "host/staged_output.h"
#include "resources/install_script.h"

namespace kel::pack {
namespace {

namespace fs = std::filesystem;

constexpr size_t kLargestComment = 2047;
constexpr off_t kLargestMemberFile = off_t{1} << 31;  // sizes are signed 32-bit

bool matches_any(const std::vector<std::string>& globs, const std::string& name) {
  std::string base = name.substr(name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
  for (const std::string& g : globs)
    if (::fnmatch(g.c_str(), name.c_str(), 0) == 0 || ::fnmatch(g.c_str(), base.c_str(), FNM_CASEFOLD) == 0)
      return true;
  return false;
}

// An existing file is replaced only when it is an ARJ archive (an earlier run's):
// a script or program named in the archive's place by mistake is kept.
bool replaceable_output(const std::string& path) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(path, ec))) return true;
  uint8_t id[2] = {};
  if (std::FILE* f = fs::is_regular_file(path, ec) ? std::fopen(path.c_str(), "rb") : nullptr) {
    size_t n = std::fread(id, 1, 2, f);
    std::fclose(f);
    if (n == 2 && id[0] == 0x60 && id[1] == 0xEA) return true;
  }
  std::fprintf(stderr, "kelpack create: %s exists and is no ARJ archive; it is not overwritten\n", path.c_str());
  return false;
}

// The directory the archive's script installs into by default; empty without
// a script or a DIR.
std::string script_target(const std::string& comment) {
  if (comment.empty()) return "";
  ScriptValues values;
  if (parse_install_script(comment.c_str(), values) && values.dir != nullptr)
    return default_target(values.program_directory != nullptr ? values.program_directory : "", values.dir);
  return "";
}

// Whether a text file's lines end as the installer writes them; a note or a
// warning when they do not all end in LF. False when it cannot be read.
bool take_line_ends(InputFile& f) {
  LineEnds ends = LineEnds::kLf;
  if (f.text && !read_line_ends(f.host, ends)) return false;
  if (ends == LineEnds::kCrLf) {
    // Its lines end as the installer would write them: it goes in as it is.
    f.text = false;
    std::fprintf(stderr, "kelpack create: note: %s ends its lines in CR LF already; stored as it is, not as text\n",
                 shown_problem(f.name).c_str());
  } else if (ends == LineEnds::kMixed) {
    std::fprintf(stderr,
                 "kelpack create: warning: %s ends some lines in CR LF and some in LF; the installer writes "
                 "each LF as CR LF (CR CR LF where a CR stands before it)\n",
                 shown_problem(f.name).c_str());
  }
  return true;
}

// One source file as the archive takes it: its date, attributes and type, and
// the checks the installer needs of its name. Problems go to errors.
void add_input(const CreateOptions& o, const SourceFile& s, MemberNameRules& rules, std::vector<std::string>& errors,
               std::vector<InputFile>& files) {
  struct stat st;
  if (::stat(s.host.c_str(), &st) != 0) {
    errors.push_back(host_error(s.host, errno));
    return;
  }
  if (st.st_size >= kLargestMemberFile) {
    // The archive's sizes are signed 32-bit: the installer could not take it.
    errors.push_back(s.host + ": " + std::to_string(static_cast<long long>(st.st_size)) +
                     " bytes; an archive takes files below 2 GiB");
    return;
  }
  InputFile f;
  f.host = s.host;
  f.name = s.name;
  f.dos_time = dos_time_of(st.st_mtime);
  f.mode = 0x20 | ((st.st_mode & 0222) == 0 || ::access(f.host.c_str(), W_OK) != 0 ? 0x01 : 0x00);
  f.text = matches_any(o.text_globs, f.name);
  if (!take_line_ends(f)) {
    errors.push_back(host_error(s.host, errno));
    return;
  }
  f.streamed = static_cast<uint64_t>(st.st_size) >= kStreamFrom;
  MemberNameRules::Finding finding = rules.add(f.name);
  if (finding.long_name)
    std::fprintf(stderr, "kelpack create: warning: %s is not a DOS 8.3 name\n", f.name.c_str());
  for (const std::string& e : finding.errors) errors.push_back(s.host + ": " + e);
  files.push_back(f);
}

// The files to pack, each with its date, attributes and type, and the checks the
// installer needs of their names; every problem is printed, and any makes it false.
bool collect_inputs(const CreateOptions& o, const std::string& comment, std::vector<InputFile>& files) {
  std::vector<std::string> errors;
  std::error_code ec;
  fs::path folder = fs::absolute(o.directory, ec).lexically_normal();
  fs::path archive = fs::absolute(o.archive, ec).lexically_normal();
  std::string relative = archive.lexically_relative(folder).generic_string();
  if (!relative.empty() && relative.rfind("..", 0) != 0) {
    std::fprintf(stderr, "kelpack create: %s: the archive would lie inside the folder it packs\n",
                 o.archive.c_str());
    return false;
  }
  if (!replaceable_output(o.archive)) return false;
  std::vector<SourceFile> sources = collect_sources(o.directory, errors);
  MemberNameRules rules(script_target(comment));
  for (const SourceFile& s : sources) add_input(o, s, rules, errors, files);
  for (const std::string& e : errors) std::fprintf(stderr, "kelpack create: %s\n", e.c_str());
  if (!errors.empty())
    std::fprintf(stderr, "kelpack create: %zu problem%s; no archive written\n", errors.size(),
                 errors.size() == 1 ? "" : "s");
  return errors.empty();
}

// The options that need no file: kExitOk when they hold.
int options_sound(const CreateOptions& o) {
  if (o.method < 0 || o.method > 4) {
    std::fprintf(stderr, "kelpack create: method %d: methods are 0 to 4\n", o.method);
    return kExitUsage;
  }
  if (!fs::is_directory(o.directory)) {
    std::fprintf(stderr, "kelpack create: %s: no such folder\n", o.directory.c_str());
    return kExitDamage;
  }
  if (o.volume_size != 0 && o.volume_size < 1024) {
    std::fprintf(stderr, "kelpack create: --volume-size %llu: a volume holds at least 1024 bytes\n",
                 static_cast<unsigned long long>(o.volume_size));
    return kExitUsage;
  }
  return kExitOk;
}

// The install script as the archive's comment: its CR LF line ends as LF, its
// final line ends dropped, within the comment's size; the warnings kelpack check
// would give of it are printed. kExitOk when it can be the comment.
int read_script(const CreateOptions& o, std::string& comment) {
  std::vector<uint8_t> raw;
  std::string error;
  if (!read_host_file(o.script, raw, error)) {
    std::fprintf(stderr, "kelpack create: %s (the install script)\n", error.c_str());
    return kExitDamage;
  }
  if (same_host_file(o.script, o.archive)) {
    std::fprintf(stderr, "kelpack create: %s: the archive would overwrite the install script\n",
                 o.archive.c_str());
    return kExitUsage;
  }
  for (size_t i = 0; i < raw.size(); ++i)
    if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')) comment.push_back(static_cast<char>(raw[i]));
  // The script's final line ends would stay in its last value (a DIR of "GAME\n"
  // names no directory the installer can make), so they are dropped.
  while (!comment.empty() && (comment.back() == '\n' || comment.back() == '\r')) comment.pop_back();
  if (comment.size() > kLargestComment) {
    std::fprintf(stderr, "kelpack create: %s: the install script has %zu bytes; the limit is %zu\n",
                 o.script.c_str(), comment.size(), kLargestComment);
    return kExitDamage;
  }
  if (comment.find('\0') != std::string::npos) {
    std::fprintf(stderr, "kelpack create: %s: the install script holds a NUL byte\n", o.script.c_str());
    return kExitDamage;
  }
  // The installer passes over what it does not know without a word; the author
  // of the script hears of it here, as kelpack check would report it.
  Problems problems;
  std::string target;
  check_script(comment, target, problems);
  for (const std::string& text : problems)
    std::fprintf(stderr, "kelpack create: warning: %s: %s\n", o.script.c_str(), shown_problem(text).c_str());
  return kExitOk;
}

}  // namespace

int create_command(const CreateOptions& o) {
  if (int status = options_sound(o); status != kExitOk) return status;
  std::string comment;
  if (!o.script.empty()) {
    if (int status = read_script(o, comment); status != kExitOk) return status;
  }
  std::vector<InputFile> files;
  if (!collect_inputs(o, comment, files)) return kExitDamage;

  std::string archive_name = fs::path(o.archive).filename().string();
  StagedOutputs outputs;
  VolumeWriter writer(outputs, o.archive, archive_name, comment, o.volume_size,
                      dos_time_of(static_cast<int64_t>(std::time(nullptr))),
                      [](const std::string& reason) { std::fprintf(stderr, "kelpack create: %s\n", reason.c_str()); });
  if (!pack_files(writer, files, o.method, o.best)) return kExitDamage;
  if (!writer.finish()) return kExitDamage;
  std::string error;
  if (!outputs.commit(error)) {
    std::fprintf(stderr, "kelpack create: %s\n", error.c_str());
    return kExitDamage;
  }
  warn_of_older_volumes(o.archive, writer.volumes());
  return kExitOk;
}

}  // namespace kel::pack
