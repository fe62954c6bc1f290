/*
 * Builds the JSON that list --json prints. list_one walks an archive's volumes through the archive
 * layer, and list_volume_members turns each member header into a finished JSON object string,
 * collected in a Listing. json_archive then wraps a Listing into one archive object.
 * list_json_command does this for a plain archive, or for each payload part of an installer image,
 * and joins the results into the top-level object. A read failure is kept in the Listing's error,
 * not raised, so the object still prints and names it.
 */
#include "json_listing.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "archive/extract.h"
#include "archive/headers.h"
#include "archive/input.h"
#include "archive/volumes.h"
#include "console/recovery.h"
#include "format/dos_time.h"
#include "host/host_paths.h"
#include "checks/archive_test.h"
#include "platform/linux/cp437.h"
#include "resources/install_script.h"
#include "host/session.h"

namespace kel::pack {

namespace {

// text as a JSON string; bytes above 127 as the PC shows them (cp437) or as
// they are (a host path, UTF-8 already).
std::string json_escaped(const char* text, size_t length, bool cp437) {
  std::string out = "\"";
  for (size_t i = 0; i < length; ++i) {
    auto c = static_cast<uint8_t>(text[i]);
    // Outside cp437 mode each high byte is copied as it is, so the multibyte UTF-8 sequences of a
    // host path stay whole; only ASCII bytes are escaped.
    if (c >= 0x80 && !cp437) {
      out += static_cast<char>(c);
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      // Printable ASCII, and in cp437 mode every high byte, goes through the cp437 table; the
      // returned count says how many bytes of utf8 to append.
      char utf8[3];
      out.append(utf8, static_cast<size_t>(platform::cp437_to_utf8(c, utf8)));
    }
  }
  return out + "\"";
}

}  // namespace

std::string json_host(const std::string& host) { return json_escaped(host.data(), host.size(), false); }

std::string json_string(const char* text, size_t length) { return json_escaped(text, length, true); }
std::string json_string(const std::string& text) { return json_string(text.data(), text.size()); }

namespace {

// A field the script does not give stays JSON null, not an empty string.
std::string json_text_or_null(const char* text) { return text != nullptr ? json_string(text, std::strlen(text)) : "null"; }

}  // namespace

std::string json_date(uint32_t stamp) {
  DosDateTime t = dos_stamp_unpack(stamp);
  char text[32];
  // Each field is reduced modulo its width so the text stays within the 32-byte buffer.
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year % 10000, t.month % 100, t.day % 100,
                t.hour % 100, t.minute % 100, t.second % 100);
  return text;
}

namespace {

// The script's fields as the installer reads them (null where it gives none).
std::string json_script(const char* comment) {
  ScriptValues v;
  // A comment that is not an install script makes the whole "script" field null.
  if (!parse_install_script(comment, v)) return "null";
  std::string out = "{";
  out += "\"title\": " + json_text_or_null(v.title);
  out += ", \"dir\": " + json_text_or_null(v.dir);
  // SIZE is a number only when the script gave one; otherwise it is null, even if v.size holds a
  // value.
  out += ", \"size\": " + (v.size_given ? std::to_string(v.size) : std::string("null"));
  out += ", \"batch\": " + json_text_or_null(v.batch);
  out += ", \"desc\": " + json_text_or_null(v.desc);
  out += ", \"confect\": " + json_text_or_null(v.confect);
  out += ", \"exec\": " + json_text_or_null(v.exec);
  out += ", \"orig\": " + json_text_or_null(v.origin);
  out += ", \"prgdir\": " + json_text_or_null(v.program_directory);
  out += ", \"batdir\": " + json_text_or_null(v.batch_directory);
  return out + "}";
}

// original and packed are 64-bit sums, so many large members do not wrap. has_comment keeps an
// empty first-volume comment ("") apart from no archive read (null).
struct Listing {
  std::vector<std::string> volumes;
  std::vector<std::string> members;
  std::string comment;
  bool has_comment = false;
  uint64_t original = 0, packed = 0;
  std::string error;
};

// The members of the open volume into listing; false when it ends in damage.
bool list_volume_members(const char* path, const VolumeWalk& walk, uint16_t& continues, Listing& listing) {
  ArchiveEntry entry;
  static char comment[kCommentSize];
  if (find_main_header(walk) < 0 || read_header(entry, comment) != 0) {
    listing.error = host_path(path) + " holds no ARJ archive";
    return false;
  }
  continues = entry.continues;
  // walk.number counts volumes from 1, so only the first volume's comment is kept; "volume" below
  // is therefore zero-based.
  if (walk.number == 1) {
    listing.comment = comment;
    listing.has_comment = true;
  }
  int r;
  while ((r = read_header(entry, nullptr)) == 0) {
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", g_member.file_crc);
    std::string m = "{\"name\": " + json_string(entry.path, std::strlen(entry.path));
    m += ", \"method\": " + std::to_string(g_member.method);
    m += ", \"original_size\": " + std::to_string(g_member.original_size);
    m += ", \"packed_size\": " + std::to_string(g_member.compressed_size);
    m += ", \"crc32\": \"" + std::string(crc) + "\"";
    m += ", \"date\": \"" + json_date(entry.time_stamp) + "\"";
    m += std::string(", \"type\": \"") + (g_member.file_type == 1 ? "text" : "binary") + "\"";
    m += ", \"volume\": " + std::to_string(walk.number - 1);
    m += std::string(", \"continued\": ") + (g_member.extended_file_position != 0 ? "true" : "false");
    m += std::string(", \"garbled\": ") + ((g_member.flags & kFlagGarbled) != 0 ? "true" : "false") + "}";
    listing.members.push_back(m);
    listing.original += g_member.original_size;
    listing.packed += g_member.compressed_size;
    // Steps over the packed data so that the next read_header finds the next member's header.
    skip_member();
  }
  // A negative result is damage; a positive one ends the members normally. The message names the
  // path left in entry by the last header read.
  if (r < 0) {
    listing.error = host_path(path) + ": damaged header behind " + entry.path;
    return false;
  }
  return true;
}

Listing list_one(const std::string& dos_path, int32_t start) {
  Listing listing;
  char path[kPathSize];
  std::snprintf(path, sizeof path, "%s", dos_path.c_str());
  VolumeWalk walk;
  walk.start = start;
  for (;;) {
    if (archive_open(path) != 0) {
      listing.error = host_path(path) + " cannot be opened";
      return listing;
    }
    listing.volumes.push_back(host_path(path));
    uint16_t continues = 0;
    bool ok = false;
    // Read errors in the archive layer end inside recover. The volume is closed after it either
    // way, before a following volume is opened.
    RecoveryKind kind = recover([&] { ok = list_volume_members(path, walk, continues, listing); });
    archive_close();
    // A message that list_volume_members set before the failure is kept, as it is more specific.
    if (kind != kRecoveryFinished && listing.error.empty()) listing.error = host_path(path) + ": damaged archive";
    if (!ok || kind != kRecoveryFinished) return listing;
    // next_volume follows the main header's continues flag, updating path and walk for the next
    // volume.
    if (!next_volume(path, continues, walk)) break;
  }
  return listing;
}

// Puts each item on its own line after indent, and indents the closing bracket two spaces less.
// With 8 spaces it closes at 6, under the key it belongs to. No items give "[]". indent needs at
// least two characters.
std::string join(const std::vector<std::string>& items, const char* indent) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) {
    out += i ? ",\n" : "\n";
    out += indent;
    out += items[i];
  }
  if (!items.empty()) {
    out += '\n';
    out.append(indent, std::strlen(indent) - 2);
  }
  return out + "]";
}

std::string file_name(const std::string& host) {
  size_t slash = host.find_last_of('/');
  return slash == std::string::npos ? host : host.substr(slash + 1);
}

// volumes_by_name: each volume by its file name (a disk's files, gathered in a
// folder of kelpack's own), not by its host path.
std::string json_archive(const std::string& name, const Listing& l, bool host_name = false,
                         bool volumes_by_name = false) {
  std::vector<std::string> volumes;
  for (const std::string& v : l.volumes) volumes.push_back(json_host(volumes_by_name ? file_name(v) : v));
  // A plain archive is named by its host file name (UTF-8); a payload part by its DOS name, read
  // as cp437.
  std::string out = "{\"name\": " + (host_name ? json_host(name) : json_string(name));
  out += ",\n      \"volumes\": " + join(volumes, "        ");
  out += ",\n      \"comment\": " + (l.has_comment ? json_string(l.comment) : std::string("null"));
  out += ",\n      \"script\": " + (l.has_comment ? json_script(l.comment.c_str()) : std::string("null"));
  out += ",\n      \"original_size\": " + std::to_string(l.original);
  out += ",\n      \"packed_size\": " + std::to_string(l.packed);
  out += ",\n      \"members\": " + join(l.members, "        ");
  if (!l.error.empty()) out += ",\n      \"error\": " + json_host(l.error);
  return out + "}";
}

}  // namespace

std::string json_archive_on_disk(const std::string& dos_path, const std::string& name, bool& sound) {
  Listing l = list_one(dos_path, 0);
  if (!l.error.empty()) {
    sound = false;
    // The error names the volume by the path kelpack read it from.
    size_t slash = l.error.rfind('/', l.error.find(' '));
    if (slash != std::string::npos) l.error.erase(0, slash + 1);
  }
  return json_archive(name, l, false, true);
}

int list_json_command(const std::string& given) {
  std::string file = given;
  std::string dos = open_session(file);
  if (dos.empty()) return kExitDamage;
  std::vector<Part> parts;
  std::string code;
  // payload_of decides whether the file is an installer image (its parts are listed) or a single
  // archive or volume set.
  bool image = payload_of(dos, parts, code);
  bool sound = true;
  std::vector<std::string> archives, payload;
  if (!image) {
    Listing l = list_one(dos, 0);
    sound = l.error.empty();
    archives.push_back(json_archive(file_name(file), l, true));
  } else {
    for (const Part& p : parts) {
      // RESOURCE.ARJ is marked as the catalog, every other part as a program.
      payload.push_back("{\"name\": " + json_string(p.name) + ", \"offset\": " + std::to_string(p.offset) +
                        ", \"size\": " + std::to_string(p.size) + ", \"kind\": \"" +
                        (p.name == "RESOURCE.ARJ" ? "catalog" : "program") + "\"}");
      Listing l = list_one(dos, static_cast<int32_t>(p.offset));
      // Once one part fails, sound stays false, but every later part is still listed.
      sound = sound && l.error.empty();
      archives.push_back(json_archive(p.name, l));
    }
  }
  std::string out = "{\"file\": " + json_host(file);
  out += std::string(",\n  \"kind\": \"") + (image ? "image" : "archive") + "\"";
  if (image) {
    out += ",\n  \"code\": " + json_string(code);
    out += ",\n  \"payload\": " + join(payload, "    ");
  }
  out += ",\n  \"archives\": " + join(archives, "    ");
  out += "}\n";
  std::fputs(out.c_str(), stdout);
  return sound ? kExitOk : kExitDamage;
}

}  // namespace kel::pack
