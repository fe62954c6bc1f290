#include "create_command.h"

#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "archive/write/arj_writer.h"
#include "host/host_read.h"
#include "checks/install_checks.h"
#include "host/line_ends.h"
#include "checks/member_rules.h"
#include "host/progress_bar.h"
#include "resources/install_script.h"
#include "host/source_tree.h"
#include "host/staged_output.h"
#include "archive/write/streamed_member.h"
#include "archive/write/volume_writer.h"
#include "format/dos_name.h"
#include "encode/compressor.h"
#include "host/session.h"
#include "platform/linux/processors.h"

namespace kel::pack {
namespace {

namespace fs = std::filesystem;

constexpr size_t kLargestComment = 2047;
constexpr off_t kLargestMemberFile = off_t{1} << 31;  // sizes are signed 32-bit
constexpr size_t kSmallestPart = 16;  // a volume with less room than this ends early
// Files this large are packed a stretch at a time straight into the archive or
// its volumes rather than read whole; smaller ones are packed ahead on every core.
constexpr uint64_t kStreamFrom = 8u << 20;

struct InputFile {
  std::string host;
  std::string name;  // relative, '/' separators
  uint32_t dos_time;
  uint16_t mode;
  bool text;
  bool streamed = false;  // packed a stretch at a time (see kStreamFrom)
};

bool matches_any(const std::vector<std::string>& globs, const std::string& name) {
  std::string base = name.substr(name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
  for (const std::string& g : globs)
    if (::fnmatch(g.c_str(), name.c_str(), 0) == 0 || ::fnmatch(g.c_str(), base.c_str(), FNM_CASEFOLD) == 0)
      return true;
  return false;
}

// What every part of a file's member records: its name, type, time and mode.
MemberRecord file_record(const InputFile& f) {
  MemberRecord r;
  r.name = f.name;
  r.file_type = f.text ? 1 : 0;
  r.flags = f.name.find('/') != std::string::npos ? kFlagPathTranslated : 0;
  r.dos_time = f.dos_time;
  r.file_mode = f.mode;
  return r;
}

// The member record of a stretch of a file, packed as packed says (method 0: stored).
MemberRecord part_record(const InputFile& f, const uint8_t* data, size_t n, int method,
                         const std::vector<uint8_t>& packed) {
  MemberRecord r = file_record(f);
  r.original_size = static_cast<uint32_t>(n);
  r.crc = crc32(data, n);
  r.method = static_cast<uint8_t>(method);
  r.packed_size = static_cast<uint32_t>(packed.size());
  return r;
}

// Packs one stretch of a file: compressed when that shrinks it, else stored.
MemberRecord pack_part(const InputFile& f, const uint8_t* data, size_t n, int method, bool best,
                       std::vector<uint8_t>& packed) {
  packed.clear();
  if (method != 0 && n > 0) packed = compress(data, n, method, best);
  if (packed.empty() || packed.size() >= n) {
    packed.assign(data, data + n);
    method = 0;
  }
  return part_record(f, data, n, method, packed);
}

// Packs the longest beginning of data[0, n) that fits budget bytes, packed or
// stored, whichever holds more; 0 when nothing fits.
size_t fit_part(const InputFile& f, const uint8_t* data, size_t n, int method, bool best, uint64_t budget,
                MemberRecord& r, std::vector<uint8_t>& packed) {
  PackedPrefix p;
  if (method != 0) p = compress_prefix(data, n, method, best, static_cast<size_t>(std::min<uint64_t>(budget, SIZE_MAX)));
  size_t stored = static_cast<size_t>(std::min<uint64_t>(n, budget));
  if (p.consumed > stored && p.bytes.size() < p.consumed) {
    packed = std::move(p.bytes);
    r = part_record(f, data, p.consumed, method, packed);
    return p.consumed;
  }
  packed.assign(data, data + stored);
  r = part_record(f, data, stored, 0, packed);
  return stored;
}

struct Prepared {
  std::vector<uint8_t> data;
  bool readable = false;
  bool packed_ready = false;
  MemberRecord whole;
  std::vector<uint8_t> packed;
};

// Reads and packs files[first, last) on every core; while they work, the calling
// thread shows progress from base on, a file's bytes counted when it is packed.
std::vector<Prepared> prepare(const std::vector<InputFile>& files, size_t first, size_t last, int method, bool best,
                              uint64_t base) {
  std::vector<Prepared> out(last - first);
  std::atomic<size_t> next{first};
  std::atomic<uint64_t> packed_bytes{0};
  std::atomic<unsigned> working{0};
  auto work = [&] {
    for (size_t i; (i = next++) < last;) {
      Prepared& p = out[i - first];
      if (files[i].streamed) {
        p.readable = true;
        continue;
      }
      std::ifstream in(files[i].host, std::ios::binary | std::ios::ate);
      if (!in) continue;
      p.data.resize(static_cast<size_t>(in.tellg()));
      in.seekg(0);
      in.read(reinterpret_cast<char*>(p.data.data()), static_cast<std::streamsize>(p.data.size()));
      if (!in) continue;
      p.readable = true;
      if (p.data.size() <= 0xFFFFFFFFu) {
        p.whole = pack_part(files[i], p.data.data(), p.data.size(), method, best, p.packed);
        p.packed_ready = true;
      }
      packed_bytes += p.data.size();
    }
    --working;
  };
  unsigned cores = std::max(1u, kel::platform::processor_count());
  std::vector<std::thread> helpers;
  for (unsigned c = 0; c < cores && c < last - first; ++c) {
    ++working;
    helpers.emplace_back(work);
  }
  while (working > 0) {
    progress().update(base + packed_bytes);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (std::thread& t : helpers) t.join();
  return out;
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

  std::string target;
  if (!comment.empty()) {
    ScriptValues values;
    if (parse_install_script(comment.c_str(), values) && values.dir != nullptr)
      target = default_target(values.program_directory != nullptr ? values.program_directory : "", values.dir);
  }
  MemberNameRules rules(target);
  for (const SourceFile& s : sources) {
    struct stat st;
    if (::stat(s.host.c_str(), &st) != 0) {
      errors.push_back(host_error(s.host, errno));
      continue;
    }
    if (st.st_size >= kLargestMemberFile) {
      // The archive's sizes are signed 32-bit: the installer could not take it.
      errors.push_back(s.host + ": " + std::to_string(static_cast<long long>(st.st_size)) +
                       " bytes; an archive takes files below 2 GiB");
      continue;
    }
    InputFile f;
    f.host = s.host;
    f.name = s.name;
    f.dos_time = dos_time_of(st.st_mtime);
    f.mode = 0x20 | ((st.st_mode & 0222) == 0 || ::access(f.host.c_str(), W_OK) != 0 ? 0x01 : 0x00);
    f.text = matches_any(o.text_globs, f.name);
    LineEnds ends = LineEnds::kLf;
    if (f.text && !read_line_ends(f.host, ends)) {
      errors.push_back(host_error(s.host, errno));
      continue;
    }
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
    f.streamed = static_cast<uint64_t>(st.st_size) >= kStreamFrom;
    MemberNameRules::Finding finding = rules.add(f.name);
    if (finding.long_name)
      std::fprintf(stderr, "kelpack create: warning: %s is not a DOS 8.3 name\n", f.name.c_str());
    for (const std::string& e : finding.errors) errors.push_back(s.host + ": " + e);
    files.push_back(f);
  }
  for (const std::string& e : errors) std::fprintf(stderr, "kelpack create: %s\n", e.c_str());
  if (!errors.empty())
    std::fprintf(stderr, "kelpack create: %zu problem%s; no archive written\n", errors.size(),
                 errors.size() == 1 ? "" : "s");
  return errors.empty();
}

}  // namespace

int create_command(const CreateOptions& o) {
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
  std::string comment;
  if (!o.script.empty()) {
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
  }

  std::vector<InputFile> files;
  if (!collect_inputs(o, comment, files)) return kExitDamage;

  std::string archive_name = fs::path(o.archive).filename().string();
  StagedOutputs outputs;
  VolumeWriter writer(outputs, o.archive, archive_name, comment, o.volume_size,
                      dos_time_of(static_cast<int64_t>(std::time(nullptr))));
  std::vector<uint8_t> packed;
  // Files are read and packed ahead on every core, a batch at a time, and written
  // in order: the archive is the same as from one core.
  constexpr size_t kBatchBytes = 64u << 20;
  constexpr size_t kBatchFiles = 256;
  std::vector<Prepared> batch;
  size_t next_file = 0;
  uint64_t total_bytes = 0, packed_bytes = 0;
  for (const InputFile& f : files) {
    std::error_code size_error;
    total_bytes += fs::file_size(f.host, size_error);
  }
  progress().start(total_bytes);
  for (size_t index = 0; index < files.size(); ++index) {
    if (index == next_file) {
      size_t end = index, bytes = 0;
      while (end < files.size() && end - index < kBatchFiles && (bytes < kBatchBytes || end == index)) {
        std::error_code size_error;
        if (!files[end].streamed) bytes += static_cast<size_t>(fs::file_size(files[end].host, size_error));
        ++end;
      }
      batch = prepare(files, index, end, o.method, o.best, packed_bytes);
      next_file = end;
    }
    Prepared& p = batch[index - (next_file - batch.size())];
    const InputFile& f = files[index];
    if (!p.readable) {
      // The reason, as the host gives it now (the read itself keeps none).
      std::string error;
      if (host_file_readable(f.host, error)) error = f.host + ": the read failed";
      std::fprintf(stderr, "kelpack create: %s\n", error.c_str());
      return kExitDamage;
    }
    if (f.streamed) {
      // A part at a time, each the longest that fits the room left in its volume
      // (without volumes, the whole file in one).
      StreamedPart part;
      for (;;) {
        MemberRecord r = file_record(f);
        if (part.from > 0) {
          r.flags |= kFlagExtFilePosition;
          r.extended_position = static_cast<uint32_t>(part.from);
        }
        const size_t header_room = member_header(r).size();
        uint64_t room = writer.room();
        if (room < header_room + kSmallestPart && !writer.fresh()) {
          if (!writer.next_volume()) return kExitDamage;
          continue;
        }
        part.budget = room == UINT64_MAX ? UINT64_MAX : room > header_room ? room - header_room : kSmallestPart;
        std::FILE* out = writer.file();
        if (out == nullptr) return kExitDamage;
        std::string error;
        auto shown = [](uint64_t done, void* base) { progress().update(*static_cast<uint64_t*>(base) + done); };
        if (!write_streamed_part(out, writer.path(), f.host, r, o.method, o.best, part, shown, &packed_bytes, error)) {
          std::fprintf(stderr, "kelpack create: %s\n", error.c_str());
          return kExitDamage;
        }
        writer.streamed(part.written);
        if (part.last) break;
        part.from += part.consumed;
        if (!writer.next_volume()) return kExitDamage;
      }
      packed_bytes += part.from + part.consumed;
      progress().update(packed_bytes);
      continue;
    }
    std::vector<uint8_t>& data = p.data;
    if (data.size() > 0xFFFFFFFFu) {
      std::fprintf(stderr, "kelpack create: %s: larger than 4 GiB\n", f.host.c_str());
      return kExitDamage;
    }
    size_t done = 0;
    for (;;) {
      // The header of a part as it would be written: flags and all.
      MemberRecord probe;
      probe.name = f.name;
      probe.flags = done > 0 ? kFlagExtFilePosition : 0;
      const size_t header_room = member_header(probe).size();
      size_t n = data.size() - done;
      MemberRecord r;
      if (done == 0 && p.packed_ready) {
        // The whole file, packed ahead.
        r = p.whole;
        packed = p.packed;
      } else {
        r = pack_part(f, data.data() + done, n, o.method, o.best, packed);
      }
      uint64_t room = writer.room();
      if (r.packed_size + header_room > room) {
        // Split: the largest stretch whose packed form fits what is left.
        if (room < header_room + kSmallestPart) {
          if (!writer.fresh()) {
            if (!writer.next_volume()) return kExitDamage;
            continue;
          }
        }
        uint64_t budget = room > header_room ? room - header_room : kSmallestPart;
        size_t fitted = fit_part(f, data.data() + done, n, o.method, o.best, budget, r, packed);
        if (fitted == 0) {
          if (!writer.next_volume()) return kExitDamage;
          continue;
        }
        n = fitted;
        r.flags |= kFlagVolume;
      }
      if (done > 0) {
        r.flags |= kFlagExtFilePosition;
        r.extended_position = static_cast<uint32_t>(done);
      }
      if (!writer.add(r, packed)) return kExitDamage;
      done += n;
      if (done >= data.size()) break;
      if (!writer.next_volume()) return kExitDamage;
    }
    packed_bytes += data.size();
    progress().update(packed_bytes);
  }
  progress().finish();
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
