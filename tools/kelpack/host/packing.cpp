#include "host/packing.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "archive/write/arj_writer.h"
#include "archive/write/streamed_member.h"
#include "encode/compressor.h"
#include "host/host_read.h"
#include "host/progress_bar.h"
#include "platform/linux/processors.h"

namespace kel::pack {
namespace {

namespace fs = std::filesystem;

constexpr size_t kSmallestPart = 16;  // a volume with less room than this ends early
// Files are read and packed ahead on every core, a batch at a time.
constexpr size_t kBatchBytes = 64u << 20;
constexpr size_t kBatchFiles = 256;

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

// Reads one file whole and packs it (a streamed file is only marked readable).
void prepare_one(const InputFile& f, int method, bool best, Prepared& p, std::atomic<uint64_t>& packed_bytes) {
  if (f.streamed) {
    p.readable = true;
    return;
  }
  std::ifstream in(f.host, std::ios::binary | std::ios::ate);
  if (!in) return;
  p.data.resize(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(p.data.data()), static_cast<std::streamsize>(p.data.size()));
  if (!in) return;
  p.readable = true;
  if (p.data.size() <= 0xFFFFFFFFu) {
    p.whole = pack_part(f, p.data.data(), p.data.size(), method, best, p.packed);
    p.packed_ready = true;
  }
  packed_bytes += p.data.size();
}

// Reads and packs files[first, last) on every core; while they work, the calling
// thread shows progress from base on, a file's bytes counted when it is packed.
std::vector<Prepared> prepare(const std::vector<InputFile>& files, size_t first, size_t last, int method, bool best,
                              uint64_t base) {
  std::vector<Prepared> out(last - first);
  std::atomic<size_t> next{first};
  std::atomic<uint64_t> packed_bytes{0};
  std::atomic<unsigned> working{0};
  auto work = [&] {
    for (size_t i; (i = next++) < last;) prepare_one(files[i], method, best, out[i - first], packed_bytes);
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

// The end of the batch that begins at files[first]: at most kBatchFiles files
// and about kBatchBytes bytes (at least one file).
size_t batch_end(const std::vector<InputFile>& files, size_t first) {
  size_t end = first, bytes = 0;
  while (end < files.size() && end - first < kBatchFiles && (bytes < kBatchBytes || end == first)) {
    std::error_code size_error;
    if (!files[end].streamed) bytes += static_cast<size_t>(fs::file_size(files[end].host, size_error));
    ++end;
  }
  return end;
}

// A large file, a part at a time, each the longest that fits the room left in
// its volume (without volumes, the whole file in one).
bool write_streamed_file(VolumeWriter& writer, const InputFile& f, int method, bool best, uint64_t& packed_bytes) {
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
      if (!writer.next_volume()) return false;
      continue;
    }
    part.budget = room == UINT64_MAX ? UINT64_MAX : room > header_room ? room - header_room : kSmallestPart;
    std::FILE* out = writer.file();
    if (out == nullptr) return false;
    std::string error;
    auto shown = [](uint64_t done, void* base) { progress().update(*static_cast<uint64_t*>(base) + done); };
    if (!write_streamed_part(out, writer.path(), f.host, r, method, best, part, shown, &packed_bytes, error)) {
      std::fprintf(stderr, "kelpack create: %s\n", error.c_str());
      return false;
    }
    writer.streamed(part.written);
    if (part.last) break;
    part.from += part.consumed;
    if (!writer.next_volume()) return false;
  }
  packed_bytes += part.from + part.consumed;
  progress().update(packed_bytes);
  return true;
}

// A file read whole, in one member or, where its volume fills up, in parts.
bool write_whole_file(VolumeWriter& writer, const InputFile& f, const Prepared& p, int method, bool best,
                      std::vector<uint8_t>& packed) {
  const std::vector<uint8_t>& data = p.data;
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
      r = pack_part(f, data.data() + done, n, method, best, packed);
    }
    uint64_t room = writer.room();
    if (r.packed_size + header_room > room) {
      // Split: the largest stretch whose packed form fits what is left.
      if (room < header_room + kSmallestPart) {
        if (!writer.fresh()) {
          if (!writer.next_volume()) return false;
          continue;
        }
      }
      uint64_t budget = room > header_room ? room - header_room : kSmallestPart;
      size_t fitted = fit_part(f, data.data() + done, n, method, best, budget, r, packed);
      if (fitted == 0) {
        if (!writer.next_volume()) return false;
        continue;
      }
      n = fitted;
      r.flags |= kFlagVolume;
    }
    if (done > 0) {
      r.flags |= kFlagExtFilePosition;
      r.extended_position = static_cast<uint32_t>(done);
    }
    if (!writer.add(r, packed)) return false;
    done += n;
    if (done >= data.size()) break;
    if (!writer.next_volume()) return false;
  }
  return true;
}

}  // namespace

bool pack_files(VolumeWriter& writer, const std::vector<InputFile>& files, int method, bool best) {
  std::vector<uint8_t> packed;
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
      next_file = batch_end(files, index);
      batch = prepare(files, index, next_file, method, best, packed_bytes);
    }
    Prepared& p = batch[index - (next_file - batch.size())];
    const InputFile& f = files[index];
    if (!p.readable) {
      // The reason, as the host gives it now (the read itself keeps none).
      std::string error;
      if (host_file_readable(f.host, error)) error = f.host + ": the read failed";
      std::fprintf(stderr, "kelpack create: %s\n", error.c_str());
      return false;
    }
    if (f.streamed) {
      if (!write_streamed_file(writer, f, method, best, packed_bytes)) return false;
      continue;
    }
    if (p.data.size() > 0xFFFFFFFFu) {
      std::fprintf(stderr, "kelpack create: %s: larger than 4 GiB\n", f.host.c_str());
      return false;
    }
    if (!write_whole_file(writer, f, p, method, best, packed)) return false;
    packed_bytes += p.data.size();
    progress().update(packed_bytes);
  }
  progress().finish();
  return true;
}

}  // namespace kel::pack
