#include "checks/install_checks.h"

#include <cstdio>
#include <cstring>
#include <set>

#include "archive/extract.h"
#include "archive/headers.h"
#include "archive/input.h"
#include "archive/volumes.h"
#include "console/recovery.h"
#include "console/screen.h"
#include "console/windows.h"
#include "format/dos_name.h"
#include "format/payload.h"
#include "fs/member_name.h"
#include "checks/installer_refusals.h"
#include "checks/member_rules.h"
#include "resources/catalog.h"
#include "resources/install_script.h"
#include "resources/shipped_catalog.h"
#include "fs/compose_path.h"
#include "platform/dos/heap_block.h"
#include "shell/post_install.h"

namespace kel::pack {

std::string shown_problem(std::string text) {
  for (char& c : text)
    if (is_control_byte(static_cast<uint8_t>(c))) c = kControlShownAs;
  return text;
}

namespace {

struct ScriptEntryText {
  std::string keyword;  // upper case
  std::string value;    // as written, line ends kept
};

// The script's entries, split as the installer splits them.
std::vector<ScriptEntryText> script_entries(const std::string& script) {
  std::vector<char> text(script.begin(), script.end());
  text.push_back('\0');
  std::vector<ScriptEntryText> entries;
  for (char* at = text.data(); at != nullptr && *at == '#';) {
    ScriptEntry e;
    at = split_script_entry(at, e);
    entries.push_back({e.keyword, e.value});
  }
  return entries;
}

// The numbers of a catalog's messages as the installer indexes them, in file order.
std::vector<int> catalog_numbers(std::vector<char> text) {
  text.push_back('\0');
  MessageCatalog saved = g_catalog;
  parse_message_catalog(text.data());
  std::vector<int> numbers;
  for (int i = 0; i < g_catalog.count; ++i) numbers.push_back(g_catalog.entries[i].number);
  g_catalog = saved;
  return numbers;
}

// Message 31 stands in the shipped catalog but is never shown.
constexpr int kUnusedMessage = 31;

// The places of the screen whose texts a translation can outgrow, with the
// arguments the installer gives them there (only those that are catalog texts
// themselves): the help of the menu (message 1 with message 4 or 5) in the
// message area of 7 lines; the editing help (message 3 with a prompt) above the
// edit line, on the fifth line below it; and the closing pages.
constexpr int16_t kAreaWidth = 76;
struct Place {
  int number;
  int argument;  // 0: none
  int lines;
  const char* what;
};
constexpr const char* kArea = "the message area shows 7 and cuts the rest";
constexpr const char* kEdit = "the edit line covers the sixth, and the area ends with the seventh";
constexpr const char* kPage = "a closing page shows 22 and cuts the rest";
constexpr Place kPlaces[] = {
    {1, 4, 7, kArea},   {1, 5, 7, kArea},   {3, 25, 5, kEdit},  {3, 27, 5, kEdit},  {3, 29, 5, kEdit},
    {30, 0, 22, kPage}, {40, 0, 22, kPage}, {41, 0, 22, kPage}, {42, 0, 22, kPage}, {43, 0, 22, kPage},
    {44, 0, 22, kPage}, {45, 0, 22, kPage}, {46, 0, 22, kPage}, {47, 0, 22, kPage}, {48, 0, 22, kPage},
    {49, 0, 22, kPage},
};

// The texts of the catalog that do not fit their place on the screen.
void check_layout(std::vector<char> text, Problems& problems) {
  text.push_back('\0');
  MessageCatalog saved = g_catalog;
  parse_message_catalog(text.data());
  for (const Place& place : kPlaces) {
    const char* format = message_text(static_cast<int16_t>(place.number));
    if (format == nullptr) continue;
    static char shown[kMessageBoxBufferSize];
    format_message(shown, sizeof shown, format,
                   {place.argument != 0 ? message_text(static_cast<int16_t>(place.argument)) : nullptr});
    int lines = layout_lines(shown, kAreaWidth);
    if (lines > place.lines)
      problems.push_back("message catalog: message " + std::to_string(place.number) +
                         (place.argument != 0 ? " with message " + std::to_string(place.argument) : std::string()) +
                         " takes " + std::to_string(lines) + " lines; " + place.what);
  }
  g_catalog = saved;
}

}  // namespace

void check_script(const std::string& comment, std::string& target, Problems& problems) {
  target.clear();
  // The entries are looked at in the text the installer reads: CR LF line ends,
  // a byte-order mark and a DOS end-of-file mark are no part of any value.
  static char text[kScriptSize + 1];
  size_t length = read_script_text(comment.c_str(), text);
  std::string script(text, length);
  if (script.empty() || script[0] != '#') {
    problems.push_back("no install script (the archive comment must begin with '#')");
    return;
  }
  if (script.find('\n') == std::string::npos && script.find('\r') != std::string::npos)
    problems.push_back("install script: its lines end in CR alone; the installer ends a line at a line feed, "
                       "so it reads one entry");
  for (const ScriptEntryText& e : script_entries(script)) {
    if (!is_script_keyword(e.keyword.c_str())) {
      size_t tab = e.keyword.find('\t');
      std::string before_tab = e.keyword.substr(0, tab);
      if (tab != std::string::npos && is_script_keyword(before_tab.c_str()))
        problems.push_back("install script: a tab follows #" + before_tab +
                           "; the installer ends a keyword only at a blank or a line end, and passes the entry over");
      else
        problems.push_back("install script: unknown keyword #" + e.keyword);
      continue;
    }
    bool directory = e.keyword == "ORIG" || e.keyword == "PRGDIR" || e.keyword == "BATDIR";
    if (directory && e.value.size() >= kPathSize)
      problems.push_back("install script: #" + e.keyword + " has " + std::to_string(e.value.size()) +
                         " characters; the installer's paths hold 79");
  }
  ScriptValues values;
  parse_install_script(comment.c_str(), values);
  const struct {
    const char* keyword;
    const char* value;
    bool may_name_drive;
  } directories[] = {{"DIR", values.dir, false},
                     {"PRGDIR", values.program_directory, true},
                     {"BATDIR", values.batch_directory, true}};
  for (const auto& d : directories)
    if (d.value != nullptr && !is_dos_path_text(d.value, d.may_name_drive))
      problems.push_back(std::string("install script: the installer passes over #") + d.keyword +
                         ": it holds bytes no DOS path holds" + (d.may_name_drive ? "" : " or names a drive"));
  if (values.batch != nullptr) {
    // The name ends at a colon or a line end; without one the installer writes
    // START.BAT. A device's name is named by check_script_refusals.
    std::string name(values.batch, std::strcspn(values.batch, ":\n"));
    if (!name.empty() && !is_dos_device_name(name.data(), name.size()) &&
        !is_plain_batch_name(name.data(), name.size()))
      problems.push_back("install script: #BATCH names \"" + name +
                         "\"; a batch file name is one to eight characters of a DOS name, and no device");
  }
  if (values.dir == nullptr) {
    problems.push_back("install script: no #DIR (the installer offers only programs with a directory)");
  } else {
    target = default_target(values.program_directory != nullptr ? values.program_directory : "", values.dir);
    if (target.size() >= kPathSize)
      problems.push_back("install script: the target " + target + " has " + std::to_string(target.size()) +
                         " characters; the installer's paths hold 79");
  }
  check_script_refusals(values, target, problems);
}

void check_catalog(const std::vector<uint8_t>& bytes, Problems& problems) {
  std::vector<int> shipped = catalog_numbers(std::vector<char>(kShippedCatalog, kShippedCatalog + kShippedCatalogSize));
  std::vector<int> numbers = catalog_numbers(std::vector<char>(bytes.begin(), bytes.end()));
  std::set<int> present(numbers.begin(), numbers.end());
  std::string missing;
  for (int n : shipped)
    if (n != kUnusedMessage && !present.count(n)) {
      if (!missing.empty()) missing += ' ';
      missing += std::to_string(n);
    }
  if (!missing.empty()) problems.push_back("message catalog: lacks the messages " + missing);
  std::set<int> seen;
  for (int n : numbers)
    if (!seen.insert(n).second)
      problems.push_back("message catalog: message " + std::to_string(n) +
                         " is given twice; the installer shows the first text");
  check_layout(std::vector<char>(bytes.begin(), bytes.end()), problems);
  if (numbers.size() == static_cast<size_t>(kCatalogEntries))
    problems.push_back("message catalog: the installer reads " + std::to_string(kCatalogEntries - 1) +
                       " messages with their texts; message " + std::to_string(numbers.back()) +
                       " is read empty and everything behind it is lost");
}

bool is_installer_image(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < static_cast<size_t>(kMzHeaderRead) || bytes[0] != 'M' || bytes[1] != 'Z') return false;
  uint32_t at = payload_locator_offset(bytes.data());
  return at <= bytes.size() && bytes.size() - at >= static_cast<size_t>(kLocatorSize) &&
         locator_signatures_match(bytes.data() + at);
}

namespace {

// The build links the DOS engine with at least this much heap.
constexpr size_t kDosHeapBytes = KEL_DOS_HEAP_BYTES;

// A kept text is a block of the DOS engine's heap of its own, its terminator
// included.
size_t dos_kept_text(const char* text) {
  return text == nullptr ? 0 : platform::heap_block_bytes(std::strlen(text) + 1);
}

}  // namespace

size_t dos_heap_of_catalog(size_t catalog_bytes) { return platform::heap_block_bytes(catalog_bytes + 1); }

size_t dos_heap_of_script(const std::string& comment) {
  ScriptValues values;
  if (!parse_install_script(comment.c_str(), values)) return 0;
  size_t bytes = 0;
  for (const char* text : {values.dir, values.batch, values.desc, values.confect, values.title, values.exec})
    bytes += dos_kept_text(text);
  return bytes;
}

void check_dos_heap(size_t bytes, Problems& problems) {
  if (bytes > kDosHeapBytes)
    problems.push_back("the message catalog and the install scripts take " + std::to_string(bytes) +
                       " bytes of heap; the DOS installer is sure of " + std::to_string(kDosHeapBytes) +
                       ", and past its heap it stops with \"Out of memory\" before the menu (shorten the "
                       "descriptions or the catalog)");
}

void check_archive_layout(const std::string& dos_path, int32_t start, bool need_script, Problems& problems,
                          std::string* comment_out) {
  char path[kPathSize];
  std::snprintf(path, sizeof path, "%s", dos_path.c_str());
  VolumeWalk walk;
  walk.start = start;
  MemberNameRules* rules = nullptr;
  MemberNameRules below_target("");
  SplitChain chain;
  for (;;) {
    if (archive_open(path) != 0) {
      problems.push_back(std::string(path) + ": cannot be opened");
      return;
    }
    ArchiveEntry entry;
    uint16_t continues = 0;
    static char comment[kCommentSize];
    RecoveryKind kind = recover([&] {
      if (find_main_header(walk) < 0 || read_header(entry, comment) != 0) {
        problems.push_back(std::string(path) + ": holds no ARJ archive");
        chain = SplitChain{};  // said: the volume that was to go on is none
        return;
      }
      continues = entry.continues;
      if (rules == nullptr && comment_out != nullptr) *comment_out = comment;
      if (rules == nullptr) {
        std::string target;
        Problems script_problems;
        check_script(comment, target, script_problems);
        // An archive made on another host is read 7-bit: the script's code page
        // 437 graphics and colour marks (byte 248) reach the screen as other
        // characters, and a byte-order mark hides the script.
        if (g_member.bit7_cleared && comment[0] != '\0')
          script_problems.push_back("install script: the archive was made on another host (host OS " +
                                    std::to_string(g_member.host_os) +
                                    "), so the installer clears bit 7 of every byte of its comment and names; "
                                    "make it with kelpack create to keep bytes above 127");
        if (need_script || comment[0] != '\0')
          problems.insert(problems.end(), script_problems.begin(), script_problems.end());
        below_target = MemberNameRules(target);
        rules = &below_target;
      }
      int r;
      while ((r = read_header(entry, nullptr)) == 0) {
        chain.member(path, entry.path, g_member.flags, g_member.extended_file_position,
                     g_member.method == 0 ? g_member.compressed_size : g_member.original_size, problems);
        MemberNameRules::Finding f = rules->add(entry.path);
        if (f.long_name) problems.push_back(std::string(entry.path) + ": not a DOS 8.3 name");
        for (const std::string& e : f.errors) problems.push_back(std::string(entry.path) + ": " + e);
        skip_member();
      }
      if (r < 0) problems.push_back(std::string(path) + ": damaged header behind " + entry.path);
    });
    archive_close();
    if (kind != kRecoveryFinished) {
      problems.push_back(std::string(path) + ": damaged archive");
      return;
    }
    if (!next_volume(path, continues, walk)) break;
  }
  chain.end(path, problems);
}

}  // namespace kel::pack
