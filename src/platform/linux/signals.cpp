#include "platform/linux/signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace kel::platform {
namespace {

constexpr size_t kPathBuffer = 4096;

// Written by the installer's thread, read by the handler: the path is complete
// before the handle is set, and the handle is cleared before the path changes.
char g_output_path[kPathBuffer];
volatile sig_atomic_t g_output_handle = -1;
char g_split_path[kPathBuffer];  // kept as the output path is
volatile sig_atomic_t g_split_pending = 0;
TerminalHooks g_hooks;
volatile sig_atomic_t g_repaint = 0;

// The thread that creates and registers output files. The handler reads what
// that thread writes without a lock, which is sound only on that thread.
pid_t g_installer_thread = 0;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void handle(int sig, void (*handler)(int));

void on_ending_signal(int sig) {
  int saved = errno;
  if (::gettid() != g_installer_thread) {
    // A signal for the process may come to any thread that does not hold it
    // back, a decoding thread too, while the installer's thread holds it back
    // over a file's creation: it is sent on, and waits there until then.
    ::tgkill(::getpid(), g_installer_thread, sig);
    errno = saved;
    return;
  }
  if (g_output_handle >= 0) {
    ::unlink(g_output_path);
    g_output_handle = -1;
  }
  if (g_split_pending) {
    ::unlink(g_split_path);
    g_split_pending = 0;
  }
  if (g_hooks.restore) g_hooks.restore();
  // Dies of the signal itself, so that the caller sees how it ended.
  ::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
  errno = saved;
}

void on_continue(int) {
  int saved = errno;
  if (g_hooks.resume && g_hooks.resume()) g_repaint = 1;
  errno = saved;
}

void on_stop(int) {
  int saved = errno;
  if (g_hooks.restore) g_hooks.restore();
  ::signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(SIGTSTP);
  // Continued, or not stopped at all (a process group that no shell controls is
  // not stopped by SIGTSTP): the terminal is taken back and the screen painted anew.
  handle(SIGTSTP, on_stop);
  if (g_hooks.resume && g_hooks.resume()) g_repaint = 1;
  errno = saved;
}

void handle(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  // An ending signal waits while another one is handled.
  for (int s : kEndingSignals) sigaddset(&sa.sa_mask, s);
  sigaddset(&sa.sa_mask, SIGTSTP);
  sigaddset(&sa.sa_mask, SIGCONT);
  ::sigaction(sig, &sa, nullptr);
}

}  // namespace

void install_signal_handlers() {
  g_installer_thread = ::gettid();
  for (int sig : kEndingSignals) handle(sig, on_ending_signal);
  handle(SIGTSTP, on_stop);
  handle(SIGCONT, on_continue);
  ::signal(SIGXFSZ, SIG_IGN);
}

void output_file_opened(int handle, const char* host_path) {
  g_output_handle = -1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  size_t n = std::strlen(host_path);
  if (n >= kPathBuffer) return;
  std::memcpy(g_output_path, host_path, n + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_output_handle = handle;
}

void output_file_closed(int handle) {
  if (g_output_handle == handle) g_output_handle = -1;
}

void split_file_pending(const char* host_path) {
  g_split_pending = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (host_path == nullptr) return;
  size_t n = std::strlen(host_path);
  if (n >= kPathBuffer) return;
  std::memcpy(g_split_path, host_path, n + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_split_pending = 1;
}

EndingSignalsHeld::EndingSignalsHeld() {
  sigset_t ending;
  sigemptyset(&ending);
  for (int s : kEndingSignals) sigaddset(&ending, s);
  ::pthread_sigmask(SIG_BLOCK, &ending, &saved_);
}

// A signal that came meanwhile is taken here, with the file registered.
EndingSignalsHeld::~EndingSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

void set_terminal_hooks(TerminalHooks hooks) {
  sigset_t all, old;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &old);
  g_hooks = hooks;
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

bool repaint_requested() {
  if (!g_repaint) return false;
  g_repaint = 0;
  return true;
}

}  // namespace kel::platform
