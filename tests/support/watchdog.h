// A hang detector for tests that run threads: when the scope has not ended after
// a generous limit, the whole test program stops with a message naming what hung
// (a deadlock would otherwise hold the run until the CI's own time is up). It
// asserts nothing about speed: the limit is far beyond any sane run.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace kel {

class Watchdog {
 public:
  explicit Watchdog(std::string what, int seconds = 600) : what_(std::move(what)) {
    thread_ = std::thread([this, seconds] {
      std::unique_lock<std::mutex> lock(m_);
      if (!cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
        std::fprintf(stderr, "watchdog: %s still running after %d s: hung\n", what_.c_str(), seconds);
        std::fflush(stderr);
        std::abort();
      }
    });
  }
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(m_);
      done_ = true;
    }
    cv_.notify_one();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  // What is being run now, for the message.
  void at(std::string what) {
    std::lock_guard<std::mutex> lock(m_);
    what_ = std::move(what);
  }

 private:
  std::string what_;
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace kel
