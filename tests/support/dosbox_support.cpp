/*
 * Runs one DOS command in a DOSBox child process and collects its result. run_in_dosbox writes
 * RUN.BAT and dosbox.conf into the harness folder, forks DOSBox on that config, polls it against a
 * deadline, and then reads the status and output files the batch left on H:. The status comes only
 * from STATUS.TXT, so it is known only when the batch ran to its end.
 */
#include "dosbox_support.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace kel {

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void spill(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

}  // namespace

DosboxResult run_in_dosbox(const DosboxRun& run, const std::string& harness) {
  std::filesystem::create_directories(harness);
  // Batch lines end with CR LF, as DOS expects.
  std::string batch = "@ECHO OFF\r\n";
  // The settings come before the drive change and the command, so the command sees them.
  for (const std::string& setting : run.environment) batch += "SET " + setting + "\r\n";
  // KELST starts at 0, so a status of 0, which no IF ERRORLEVEL line below matches, still writes
  // 0.
  batch += run.start_drive + "\r\n" + run.command + " > H:\\OUT.TXT\r\n" +
                      "SET KELST=0\r\n";
  // A redirection on an IF line would take effect whatever the condition, so
  // the levels set a variable, written once at the end.
  for (int level = 1; level <= 255; ++level) {
    // IF ERRORLEVEL n holds for status n or higher, so going upward leaves the exact status: with
    // status 3, levels 1 to 3 set KELST and the rest do not.
    batch += "IF ERRORLEVEL " + std::to_string(level) + " SET KELST=" + std::to_string(level) + "\r\n";
  }
  batch += "ECHO %KELST%> H:\\STATUS.TXT\r\n";
  spill(harness + "/RUN.BAT", batch);
  // Otherwise a STATUS.TXT left by an earlier run would be read as this run's status.
  std::filesystem::remove(harness + "/STATUS.TXT");

  std::string config =
      "[sdl]\noutput=surface\n[dosbox]\nmachine=" + run.machine + "\nmemsize=16\n"
      "[cpu]\ncore=auto\ncputype=auto\ncycles=max\n"
      "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n[midi]\nmpu401=none\n"
      "[autoexec]\n";
  for (const auto& [letter, folder] : run.drives) {
    config += std::string("mount ") + letter + " \"" + folder + "\"\n";
  }
  for (const auto& [letter, image] : run.floppy_images) {
    config += std::string("imgmount ") + letter + " \"" + image + "\" -t floppy\n";
  }
  // H: is mounted after the test's drives, then the batch runs, and exit ends DOSBox.
  config += "mount h \"" + harness + "\"\nH:\nCALL H:\\RUN.BAT\nexit\n";
  spill(harness + "/dosbox.conf", config);

  DosboxResult result;
  pid_t child = ::fork();
  if (child == 0) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The dummy SDL drivers keep DOSBox without a window or sound. Its standard output and error
    // go to dosbox.log, and a failed exec ends the child with 127.
    std::string log = harness + "/dosbox.log";
    FILE* f = std::freopen(log.c_str(), "w", stdout);
    (void)f;
    ::dup2(1, 2);
    std::string conf = harness + "/dosbox.conf";
    ::execlp("dosbox", "dosbox", "-conf", conf.c_str(), "-noconsole", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // A failed fork leaves ended false and status -1.
  if (child < 0) return result;
  // The watchdog: DOSBox ends by itself when the batch file has run.
  auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(run.watchdog_seconds);
  int wait_status = 0;
  for (;;) {
    // WNOHANG keeps the wait from blocking, so the deadline is checked between polls 20 ms apart.
    pid_t done = ::waitpid(child, &wait_status, WNOHANG);
    if (done == child) {
      // ended is true only for a normal exit with status 0; a killed DOSBox leaves it false.
      result.ended = WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0;
      break;
    }
    if (std::chrono::steady_clock::now() > limit) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &wait_status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::string status = slurp(harness + "/STATUS.TXT");
  // atoi reads the leading digits and stops at the CR LF; with no file, the status stays -1.
  if (!status.empty()) result.status = std::atoi(status.c_str());
  result.output = slurp(harness + "/OUT.TXT");
  return result;
}

}  // namespace kel
