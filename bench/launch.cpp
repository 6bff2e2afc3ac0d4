// bench_launch: runs one program and reports what it used, for bench/run.
//   bench_launch REPORT PROGRAM [ARGUMENT...]
// A process forked from a large one (the Python of bench/run) starts with
// that process's peak resident memory on its account, and keeps it across
// exec; started from this small process, the program's peak is its own.
// REPORT gets "pid P start T" as soon as the program is started, and when it
// has ended "end T status S maxrss_kb M utime_s U stime_s S", with T in
// seconds of CLOCK_MONOTONIC and maxrss_kb covering the program and every
// child it waited for. The exit status is the program's (128 + signal).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

double monotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_launch REPORT PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  std::FILE* report = std::fopen(argv[1], "w");
  if (report == nullptr) {
    std::fprintf(stderr, "bench_launch: cannot write %s: %s\n", argv[1], std::strerror(errno));
    return 2;
  }
  const double start = monotonicSeconds();
  const pid_t pid = fork();
  if (pid < 0) {
    std::fprintf(stderr, "bench_launch: cannot fork: %s\n", std::strerror(errno));
    return 2;
  }
  if (pid == 0) {
    execvp(argv[2], argv + 2);
    std::fprintf(stderr, "bench_launch: cannot run %s: %s\n", argv[2], std::strerror(errno));
    _exit(127);
  }
  std::fprintf(report, "pid %d start %.9f\n", static_cast<int>(pid), start);
  std::fflush(report);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::fprintf(stderr, "bench_launch: cannot wait for %s: %s\n", argv[2], std::strerror(errno));
      return 2;
    }
  }
  const double end = monotonicSeconds();
  const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::fprintf(report, "end %.9f status %d maxrss_kb %ld utime_s %.6f stime_s %.6f\n", end, exitStatus, usage.ru_maxrss,
               seconds(usage.ru_utime), seconds(usage.ru_stime));
  std::fclose(report);
  return exitStatus;
}
