#include "archive/decode_ahead.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "archive/crc.h"
#include "archive/header_peek.h"
#include "archive/headers.h"
#include "archive/input.h"
#include "archive/member_decoding.h"
#include "archive/output.h"
#include "archive/progress.h"
#include "console/messages.h"
#include "decode/fast_decoder.h"
#include "platform/files.h"
#include "platform/linux/processors.h"

namespace kel {
namespace {

constexpr size_t kPendingBudget = 2u << 20;  // decoded bytes waiting, all members together
constexpr size_t kFrontBudget = 1u << 20;    // of the member the installer is taking
constexpr size_t kMembersAhead = 256;        // members found ahead at most
constexpr uint64_t kSmallArchive = 1u << 20;   // decoded on one thread in a few milliseconds
constexpr uint32_t kSourceBuffer = 256 * 1024;
constexpr int16_t kOutOfMemory = 107;
constexpr size_t kSparePieces = 8;           // pieces kept for their memory,
constexpr size_t kLargestSpare = 256 * 1024;  // when they are no larger

// A member to decode ahead, and what came of it.
struct Job {
  uint64_t data_offset = 0;
  uint16_t method = 0;
  uint32_t compressed_size = 0;
  uint32_t original_size = 0;
  bool claimed = false;
  bool cancelled = false;
  bool history_told = false;  // used_history is known (with the first piece, or at the end)
  bool used_history = false;
  bool done = false;
  int16_t failure = 0;        // the message that ended the member, or 0
  uint32_t fetched = 0;       // packed bytes the input took
  struct Piece {
    std::vector<uint8_t> bytes;
    uint32_t crc_after;  // the running CRC of the member's bytes up to the piece's end
  };
  std::deque<Piece> pieces;
  size_t pending = 0;         // bytes in pieces
  bool waiting_for_room = false;  // its thread waits for the memory budget
  uint32_t crc = 0xFFFFFFFFu; // the running CRC of the pieces so far
};

struct Cancelled {};

// A member's packed bytes read from the archive at their offset.
class ReaderSource final : public ByteSource {
 public:
  ReaderSource(const platform::SharedReader& reader, uint64_t at, std::vector<uint8_t>& buffer)
      : reader_(reader), at_(at), buffer_(buffer) {}
  bool next(const uint8_t*& begin, const uint8_t*& end, uint32_t limit) override {
    uint32_t n = limit < buffer_.size() ? limit : static_cast<uint32_t>(buffer_.size());
    long got = reader_.read_at(at_, buffer_.data(), n);
    if (got <= 0) return false;
    at_ += static_cast<uint64_t>(got);
    begin = buffer_.data();
    end = begin + got;
    return true;
  }
  bool has(uint32_t n) override { return at_ + n <= reader_.size(); }
  void move(int32_t delta) override { at_ += static_cast<uint64_t>(static_cast<int64_t>(delta)); }

 private:
  const platform::SharedReader& reader_;
  uint64_t at_;
  std::vector<uint8_t>& buffer_;
};

}  // namespace

class DecodeAhead {
 public:
  DecodeAhead(int threads) : threads_wanted_(threads) {}
  ~DecodeAhead() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
      for (auto& job : jobs_) job->cancelled = true;
    }
    work_cv_.notify_all();
    for (auto& t : threads_) t.join();
  }

  bool open(const char* path) { return reader_.open(path); }
  uint64_t archive_bytes() const { return reader_.size(); }
  bool take();

 private:
  // A decoder's pieces go to its member's job, within the memory budget.
  class JobSink final : public OutputSink {
   public:
    JobSink(DecodeAhead& owner, Job& job, const FastDecoder& decoder) : owner_(owner), job_(job), decoder_(decoder) {}
    void take(const uint8_t* data, uint32_t n) override {
      std::vector<uint8_t> piece;
      {
        std::lock_guard<std::mutex> lock(owner_.m_);
        if (!owner_.spare_.empty()) {
          piece = std::move(owner_.spare_.back());
          owner_.spare_.pop_back();
        }
      }
      piece.assign(data, data + n);
      // Only this thread adds to the job's CRC, and pieces go out in order.
      job_.crc = crc_extend(job_.crc, data, n);
      uint32_t crc_after = job_.crc;
      std::unique_lock<std::mutex> lock(owner_.m_);
      if (!job_.history_told) {
        job_.history_told = true;
        job_.used_history = decoder_.used_history;
      }
      auto room = [&] {
        return owner_.stop_ || job_.cancelled ||
               (!owner_.jobs_.empty() && owner_.jobs_.front().get() == &job_ && job_.pending < kFrontBudget) ||
               owner_.pending_ + n <= kPendingBudget;
      };
      if (!room()) {
        ++owner_.budget_waiters_;
        job_.waiting_for_room = true;
        owner_.work_cv_.wait(lock, room);
        job_.waiting_for_room = false;
        --owner_.budget_waiters_;
      }
      if (owner_.stop_ || job_.cancelled) throw Cancelled{};
      job_.pieces.push_back({std::move(piece), crc_after});
      job_.pending += n;
      owner_.pending_ += n;
      owner_.tell_main_locked(job_);
    }

   private:
    DecodeAhead& owner_;
    Job& job_;
    const FastDecoder& decoder_;
  };

  // Wakes the installer's thread when it waits for this member.
  void tell_main_locked(const Job& job) {
    if (main_waiting_ && !jobs_.empty() && jobs_.front().get() == &job) main_cv_.notify_one();
  }
  // Wakes the decoding threads when one of them can go on. The thread of the
  // front member is the one the installer's thread waits for, and it may wait for
  // room while the members behind it hold the whole shared budget: it must be
  // woken as soon as its own allowance has room again (the front member changed,
  // or the installer took its bytes), whatever the others hold, or both sides
  // wait for each other for ever. The others are woken when half the shared
  // budget is free, and the search when the members found ahead fell to half.
  void wake_workers_locked() {
    bool front = !jobs_.empty() && jobs_.front()->waiting_for_room && jobs_.front()->pending < kFrontBudget;
    bool budget = budget_waiters_ > 0 && pending_ <= kPendingBudget / 2;
    bool search = throttled_ && jobs_.size() <= kMembersAhead / 2;
    if (search) throttled_ = false;
    if (front || budget || search) work_cv_.notify_all();
  }

  void work();
  void run(FastDecoder& decoder, const std::shared_ptr<Job>& job, std::vector<uint8_t>& buffer);
  std::shared_ptr<Job> find_next_locked();
  std::shared_ptr<Job> claim_locked();
  void drop_front_locked();
  void restart_locked(uint64_t data_offset);
  template <typename Ready>
  void wait_locked(std::unique_lock<std::mutex>& lock, Ready ready);

  platform::SharedReader reader_;
  int threads_wanted_;
  std::vector<std::thread> threads_;
  std::mutex m_;
  std::condition_variable work_cv_;  // the decoding threads wait here
  std::condition_variable main_cv_;  // the installer's thread waits here
  std::deque<std::shared_ptr<Job>> jobs_;  // in archive order; the front is taken next
  std::vector<std::vector<uint8_t>> spare_;  // pieces handed back, for their memory
  bool finding_ = false;  // the search for members goes on at find_at_
  uint64_t find_at_ = 0;
  size_t pending_ = 0;
  bool stop_ = false;
  bool main_waiting_ = false;
  int budget_waiters_ = 0;
  bool throttled_ = false;  // the search waits until the members ahead fall to half
};

namespace {
DecodeAhead* g_ahead = nullptr;
}

// The next member to decode, found behind the last one (as if each took all its
// packed bytes, which the installer's thread checks when it takes the member).
std::shared_ptr<Job> DecodeAhead::find_next_locked() {
  while (finding_) {
    PeekedMember found;
    if (!peek_member(reader_, find_at_, found)) {
      finding_ = false;
      break;
    }
    find_at_ = found.data_offset + found.compressed_size;
    if (member_refused(found) || found.method == 0) continue;  // refused, or stored
    std::shared_ptr<Job> job;
    try {
      job = std::make_shared<Job>();
    } catch (const std::bad_alloc&) {
      finding_ = false;
      break;
    }
    job->data_offset = found.data_offset;
    job->method = found.method;
    job->compressed_size = found.compressed_size;
    job->original_size = found.original_size;
    jobs_.push_back(job);
    return job;
  }
  return nullptr;
}

std::shared_ptr<Job> DecodeAhead::claim_locked() {
  for (auto& job : jobs_) {
    if (!job->claimed && !job->cancelled) {
      job->claimed = true;
      return job;
    }
  }
  if (throttled_) return nullptr;
  if (jobs_.size() >= kMembersAhead) {
    throttled_ = true;
    return nullptr;
  }
  auto job = find_next_locked();
  if (job) job->claimed = true;
  return job;
}

void DecodeAhead::work() {
  auto decoder = std::make_unique<FastDecoder>();
  decoder->watch_history = true;
  std::vector<uint8_t> buffer(kSourceBuffer);
  std::unique_lock<std::mutex> lock(m_);
  for (;;) {
    std::shared_ptr<Job> job;
    work_cv_.wait(lock, [&] { return stop_ || (job = claim_locked()) != nullptr; });
    if (stop_) return;
    lock.unlock();
    run(*decoder, job, buffer);
    lock.lock();
  }
}

void DecodeAhead::run(FastDecoder& decoder, const std::shared_ptr<Job>& job, std::vector<uint8_t>& buffer) {
  ReaderSource source(reader_, job->data_offset, buffer);
  JobSink sink(*this, *job, decoder);
  int16_t failure = 0;
  uint32_t fetched = 0;
  try {
    fetched = decoder.decode(job->method, source, job->compressed_size, static_cast<int32_t>(job->original_size), sink,
                             nullptr);
  } catch (const DecodeFailure& f) {
    failure = decode_error_message(f.error);
  } catch (const Cancelled&) {
    return;
  } catch (const std::bad_alloc&) {
    failure = kOutOfMemory;
  }
  std::lock_guard<std::mutex> lock(m_);
  job->done = true;
  job->failure = failure;
  job->fetched = fetched;
  if (!job->history_told) {
    job->history_told = true;
    job->used_history = decoder.used_history;
  }
  tell_main_locked(*job);
}

void DecodeAhead::drop_front_locked() {
  auto& job = jobs_.front();
  job->cancelled = true;
  pending_ -= job->pending;
  jobs_.pop_front();
  wake_workers_locked();
}

// Starts over at the installer's member: its own header tells the first job.
void DecodeAhead::restart_locked(uint64_t data_offset) {
  for (auto& job : jobs_) {
    job->cancelled = true;
    pending_ -= job->pending;
  }
  jobs_.clear();
  auto job = std::make_shared<Job>();
  job->data_offset = data_offset;
  job->method = g_member.method;
  job->compressed_size = g_member.compressed_left;
  job->original_size = g_member.original_size;
  jobs_.push_back(job);
  finding_ = true;
  throttled_ = false;
  find_at_ = data_offset + job->compressed_size;
  if (threads_.empty()) {
    try {
      for (int i = 0; i < threads_wanted_; ++i) threads_.emplace_back([this] { work(); });
    } catch (const std::exception&) {
      // Fewer threads (or none): the installer's thread decodes what nobody took.
    }
  }
  work_cv_.notify_all();
}

// Waits until ready() holds. The member at the front has been taken by a
// decoding thread, which always gets on with it, so this never waits long.
template <typename Ready>
void DecodeAhead::wait_locked(std::unique_lock<std::mutex>& lock, Ready ready) {
  if (ready()) return;
  main_waiting_ = true;
  main_cv_.wait(lock, ready);
  main_waiting_ = false;
}

bool DecodeAhead::take() {
  int32_t tell = archive_tell();
  if (tell < 0) return false;
  auto offset = static_cast<uint64_t>(tell);
  std::unique_lock<std::mutex> lock(m_);
  // Members passed over (stored, refused, skipped) are dropped; the search goes on
  // here as far as this member when the threads have not got so far.
  for (;;) {
    while (!jobs_.empty() && jobs_.front()->data_offset < offset) drop_front_locked();
    if (!jobs_.empty() || !finding_ || find_at_ > offset) break;
    find_next_locked();
  }
  if (jobs_.empty() || jobs_.front()->data_offset != offset || jobs_.front()->method != g_member.method ||
      jobs_.front()->compressed_size != g_member.compressed_left ||
      jobs_.front()->original_size != g_member.original_size)
    restart_locked(offset);
  std::shared_ptr<Job> job = jobs_.front();
  if (!job->claimed) {
    // No thread has got to it: this one decodes it rather than wait.
    job->claimed = true;
    drop_front_locked();
    if (finding_) work_cv_.notify_all();
    return false;
  }
  uint32_t at = 0;  // the member's offset of the next byte
  for (;;) {
    wait_locked(lock, [&] { return !job->pieces.empty() || job->done; });
    if (job->used_history) {
      // It copied from before its start: only this thread's ring is right for that.
      drop_front_locked();
      return false;
    }
    if (job->pieces.empty()) break;
    std::vector<uint8_t> piece = std::move(job->pieces.front().bytes);
    uint32_t crc_after = job->pieces.front().crc_after;
    job->pieces.pop_front();
    job->pending -= piece.size();
    pending_ -= piece.size();
    wake_workers_locked();
    lock.unlock();
    progress_tick();
    auto n = static_cast<uint32_t>(piece.size());
    ring_absorb(g_ring, at, piece.data(), n);
    g_running_crc = crc_after;  // the thread ahead counted these bytes
    for (uint32_t done = 0; done < n;) {
      uint16_t part = static_cast<uint16_t>(n - done > 65535 ? 65535 : n - done);
      write_output_counted(piece.data() + done, part);
      done += part;
    }
    at += n;
    lock.lock();
    if (spare_.size() < kSparePieces && piece.capacity() <= kLargestSpare) spare_.push_back(std::move(piece));
  }
  int16_t failure = job->failure;
  uint32_t fetched = job->fetched;
  drop_front_locked();
  lock.unlock();
  // A thread that ran out of memory before handing anything over leaves the member
  // to this one; later, what was written cannot be taken back.
  if (failure == kOutOfMemory && at == 0) return false;
  if (failure != 0) fatal_message(failure);
  archive_seek(static_cast<int32_t>(offset + fetched), Origin::start);
  g_member.compressed_left -= fetched;
  return true;
}

int g_decode_ahead_threads = -1;

int decode_ahead_threads(bool only_checking) {
  if (g_decode_ahead_threads >= 0) return g_decode_ahead_threads;
  unsigned cores = platform::free_processor_count();
  if (cores < 2) return 0;
  unsigned threads = only_checking ? cores : cores - 1;
  return static_cast<int>(threads > 4 ? 4 : threads);
}

DecodeAheadScope::DecodeAheadScope(const char* archive_dos_path, int threads) {
  if (threads <= 0 || !g_fast_decoders || g_ahead != nullptr) return;
  auto ahead = std::make_unique<DecodeAhead>(threads);
  if (!ahead->open(archive_dos_path)) return;
  if (g_decode_ahead_threads < 0 && ahead->archive_bytes() < kSmallArchive) return;
  ahead_ = std::move(ahead);
  g_ahead = ahead_.get();
}

DecodeAheadScope::~DecodeAheadScope() {
  if (ahead_ && g_ahead == ahead_.get()) g_ahead = nullptr;
}

bool decode_member_ahead() { return g_ahead != nullptr && g_ahead->take(); }

}  // namespace kel
