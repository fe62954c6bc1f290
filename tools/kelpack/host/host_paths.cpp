/*
 * Turns DOS paths on mapped drives into the paths the user typed, including inside console output.
 * host_paths_map fills a process-wide table with one Mapping per drive letter. host_path looks up
 * a path's letter and picks one of three forms: the named file as typed, the host's spelling from
 * the platform layer, or the path with '/' under the shown folder. host_paths_in finds such paths
 * in text, and HostPathConsole passes it each complete stdout line.
 */
#include "host/host_paths.h"

#include <cctype>
#include <filesystem>
#include <vector>

#include "platform/drives.h"

namespace kel::pack {
namespace {

// One per drive letter, which is held upper case; dos_file and shown_file are both empty when no
// single file was named.
struct Mapping {
  char letter;
  std::string shown_folder;  // empty, or ending with '/'
  std::string dos_file;
  std::string shown_file;
};
std::vector<Mapping> g_mappings;

// Only an absolute 'X:\' path has a drive, and 'a:\x' finds the entry for 'A'. The result is null
// for a relative path or an unmapped letter.
const Mapping* mapping_of(const std::string& dos) {
  if (dos.size() < 3 || dos[1] != ':' || dos[2] != '\\') return nullptr;
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(dos[0])));
  for (const Mapping& m : g_mappings)
    if (m.letter == letter) return &m;
  return nullptr;
}

bool same_text_ignoring_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

void host_paths_map(char letter, const std::string& shown_folder, const std::string& dos_file,
                    const std::string& shown_file) {
  letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  std::string folder = shown_folder;
  // '.' and '' both mean the working directory and get no prefix. 'work' becomes 'work/', so
  // host_path can join paths by plain concatenation.
  if (folder == ".") folder.clear();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  for (Mapping& m : g_mappings)
    if (m.letter == letter) {
      m = {letter, folder, dos_file, shown_file};
      return;
    }
  g_mappings.push_back({letter, folder, dos_file, shown_file});
}

void host_paths_clear() { g_mappings.clear(); }

std::string host_path(const std::string& dos_path) {
  const Mapping* m = mapping_of(dos_path);
  if (m == nullptr) return dos_path;
  // The named file comes back exactly as typed: 'A:\game.arj' matches dos_file 'A:\GAME.ARJ'.
  if (!m->dos_file.empty() && same_text_ignoring_case(dos_path, m->dos_file)) return m->shown_file;
  std::string rest = dos_path.substr(3);
  // A file that exists keeps the case it has on the host.
  if (auto resolved = platform::resolve_dos_path(dos_path.c_str())) {
    std::filesystem::path root = platform::drive_host_root(resolved->drive);
    std::error_code ec;
    std::filesystem::path relative = std::filesystem::path(resolved->host).lexically_relative(root);
    // A path that resolves to the drive root itself, or outside it (relative starts with '..'),
    // falls through to the plain conversion.
    if (!relative.empty() && relative.native().rfind("..", 0) != 0) return m->shown_folder + relative.string();
  }
  // A file not yet on the host: 'C:\DATA\NEW.DAT' under 'out/' gives 'out/DATA/NEW.DAT'.
  for (char& c : rest)
    if (c == '\\') c = '/';
  return m->shown_folder + rest;
}

std::string host_paths_in(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    // A candidate is any character followed by ':\' that does not directly follow a letter or
    // digit, so the 'A:\' inside 'XA:\' is skipped; mapping_of then checks the letter.
    bool starts = i + 2 < text.size() && text[i + 1] == ':' && text[i + 2] == '\\' &&
                  (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1])));
    if (starts && mapping_of(text.substr(i, 3)) != nullptr) {
      size_t end = text.find_first_of(" \t\n\r\"'", i);
      if (end == std::string::npos) end = text.size();
      // A sentence's full stop or colon is no part of the path.
      size_t path_end = end;
      while (path_end > i + 3 && (text[path_end - 1] == ':' || text[path_end - 1] == ',')) --path_end;
      out += host_path(text.substr(i, path_end - i));
      out.append(text, path_end, end - path_end);
      i = end;
    } else {
      out += text[i++];
    }
  }
  return out;
}

namespace {

// Holds stdout until a newline, so a path split across writes is converted whole. A partial line
// is flushed before presenting, reading keys, suspending, shutting down or destruction.
class HostPathConsole : public platform::ConsoleBackend {
 public:
  explicit HostPathConsole(std::unique_ptr<platform::ConsoleBackend> inner) : inner_(std::move(inner)) {}
  ~HostPathConsole() override { flush(); }
  uint8_t initial_video_mode() override { return inner_->initial_video_mode(); }
  void write_stdout(const char* data, size_t size) override {
    for (size_t i = 0; i < size; ++i) {
      line_ += data[i];
      if (data[i] == '\n') flush();
    }
  }
  void present(const platform::ScreenImage& image) override {
    flush();
    inner_->present(image);
  }
  void pump_keys(bool block) override {
    flush();
    inner_->pump_keys(block);
  }
  bool input_ended() override { return inner_->input_ended(); }
  uint32_t ticks() override { return inner_->ticks(); }
  void suspend() override {
    flush();
    inner_->suspend();
  }
  void resume() override { inner_->resume(); }
  void shutdown() override {
    flush();
    inner_->shutdown();
  }

 private:
  void flush() {
    if (line_.empty()) return;
    std::string shown = host_paths_in(line_);
    line_.clear();
    inner_->write_stdout(shown.data(), shown.size());
  }

  std::unique_ptr<platform::ConsoleBackend> inner_;
  std::string line_;
};

}  // namespace

std::unique_ptr<platform::ConsoleBackend> console_with_host_paths(std::unique_ptr<platform::ConsoleBackend> inner) {
  return std::make_unique<HostPathConsole>(std::move(inner));
}

}  // namespace kel::pack
