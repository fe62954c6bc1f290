/*
 * Finds what the installer refuses or mishandles in install script values, and follows members
 * split across volumes. check_script_refusals adds one text per problem: device names and climbs
 * in the directories, a device as BATCH, an EXEC too long once expanded, and a SIZE beyond 32
 * bits. SplitChain takes each member in volume order through member() and is closed with end().
 * Between calls it keeps whether the last member goes on, its name and its bytes so far.
 */
#include "checks/installer_refusals.h"

#include <cstring>

#include "format/arj_header.h"
#include "format/dos_name.h"
#include "shell/post_install.h"

namespace kel::pack {
namespace {

std::vector<std::string> components(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  // The appended backslash flushes the last component; empty ones from doubled or leading
  // separators are dropped, so "\A\\B" gives A and B.
  for (char c : path + "\\") {
    if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  return parts;
}

// A directory whose components name a device (DOS finds the device, so no
// folder of that name is made and nothing goes below it) or climb with "..".
void check_directory(const char* keyword, const char* value, const char* climbs, Problems& problems) {
  if (value == nullptr) return;
  std::string text = value;
  // A drive prefix such as "C:" is dropped before splitting.
  if (text.size() >= 2 && text[1] == ':') text.erase(0, 2);
  int depth = 0;
  bool climbed = false;
  for (const std::string& part : components(text)) {
    if (is_dos_device_name(part.data(), part.size()))
      problems.push_back(std::string("install script: #") + keyword + " names the DOS device " + part +
                         "; DOS makes no folder of that name, and the install fails");
    // Depth goes down at ".."; for "A\..\.." it goes 1, 0, -1, so the climb is reported at the
    // second "..".
    depth += part == ".." ? -1 : part == "." ? 0 : 1;
    // Each value is reported once, even if later parts climb further.
    if (depth < 0 && !climbed) {
      problems.push_back(std::string("install script: #") + keyword + " climbs with \"..\" " + climbs);
      climbed = true;
    }
  }
}

// The run command as the installer expands it for target: $p the target's path
// without drive and last backslash, $v its drive, ';' a line end.
size_t expanded_length(const std::string& command, const std::string& target) {
  size_t n = 0;
  for (size_t i = 0; i < command.size(); ++i) {
    char next = i + 1 < command.size() ? command[i + 1] : '\0';
    if (command[i] == '$' && (next == 'p' || next == 'P')) {
      // $p adds the target's length less 3, and nothing for 3 characters or fewer; "$v$p\RUN" for
      // "C:\APPS\ED" (10) gives 2+7+4 = 13.
      n += target.size() > 3 ? target.size() - 3 : 0;
      ++i;
    } else if (command[i] == '$' && (next == 'v' || next == 'V')) {
      n += 2;
      ++i;
    } else {
      ++n;
    }
  }
  return n;
}

}  // namespace

void check_script_refusals(const ScriptValues& values, const std::string& target, Problems& problems) {
  check_directory("DIR", values.dir, "out of the program directory", problems);
  check_directory("PRGDIR", values.program_directory, "above its drive's root", problems);
  check_directory("BATDIR", values.batch_directory, "above its drive's root", problems);
  if (values.batch != nullptr) {
    size_t length = std::strcspn(values.batch, ":\n");
    if (is_dos_device_name(values.batch, length))
      problems.push_back("install script: #BATCH names the DOS device " + std::string(values.batch, length) +
                         "; the installer writes no batch file of that name");
  }
  // Without a target (no DIR), the length of EXEC is not checked.
  if (values.exec != nullptr && !target.empty()) {
    size_t length = expanded_length(values.exec, target);
    if (length > static_cast<size_t>(kLongestCommandTail))
      problems.push_back("install script: #EXEC is " + std::to_string(length) + " characters for the target " +
                         target + "; a command tail holds " + std::to_string(kLongestCommandTail) +
                         ", and the installer does not run a longer command");
  }
  if (values.size_given && values.size == kSizeBeyond32Bits)
    problems.push_back("install script: #SIZE is beyond 32 bits of bytes; no drive offers it, and the installer "
                       "refuses the install");
}

void SplitChain::member(const char* volume, const char* name, uint8_t flags, uint32_t extended_position,
                        uint32_t part_bytes, Problems& problems) {
  bool continuation = extended_position != 0;
  // A pending split must be followed by a continuation of the same name; otherwise the break is
  // reported and this member is then taken on its own.
  if (pending_ && (!continuation || name_ != name)) {
    problems.push_back(std::string(volume) + ": " + name_ + " goes on in this volume, but " +
                       (continuation ? name : std::string("a new ") + name + " (at 0)") +
                       " follows it (damaged volumes)");
    pending_ = false;
  }
  if (continuation) {
    if (!pending_) {
      problems.push_back(std::string(volume) + ": " + name + " continues a member that no volume before began " +
                         "(damaged volumes)");
      // An orphaned continuation leaves the state as it was.
      return;
    }
    // Parts must join: a first part of 1000 bytes needs its continuation at position 1000.
    if (extended_position != member_end_) {
      problems.push_back(std::string(volume) + ": " + name + " continues at " + std::to_string(extended_position) +
                         ", but its parts before end at " + std::to_string(member_end_) + " (damaged volumes)");
      pending_ = false;
      return;
    }
  } else {
    member_end_ = 0;
  }
  // The volume flag marks that this member goes on in the next volume.
  pending_ = (flags & kFlagVolume) != 0;
  name_ = name;
  // member_end_ sums the parts seen so far and is reset to 0 at each new member.
  member_end_ += part_bytes;
}

void SplitChain::end(const char* volume, Problems& problems) {
  // A split still pending after the last volume has no continuation.
  if (pending_)
    problems.push_back(std::string(volume) + ": " + name_ + " goes on in a volume that does not follow " +
                       "(damaged volumes)");
  pending_ = false;
}

}  // namespace kel::pack
