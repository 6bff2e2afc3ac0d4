#pragma once
// A pseudo-terminal of the test's own, to hand a program as a device to
// write into: its device under /dev/pts, by its own path, and a master on
// which whatever is written into the device arrives, byte for byte. A fault
// that replaced the device by a rename could not: devpts holds no files.
// Shared by no other test, it also shows that nothing arrived.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace stabcrit::testing {

class OwnTerminal {
 public:
  OwnTerminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    path_ = ::ptsname(master_);
    // Held open, so that the device's last close does not cut off what is left to read.
    slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios raw{};
    if (slave_ < 0 || ::tcgetattr(slave_, &raw) != 0) return;
    ::cfmakeraw(&raw);
    ::tcsetattr(slave_, TCSANOW, &raw);
    reader_ = std::thread([this] {
      char buffer[4096];
      while (!stopped_) {
        pollfd ready{master_, POLLIN, 0};
        if (::poll(&ready, 1, 20) <= 0) continue;
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) break;
        std::lock_guard lock(mutex_);
        bytes_.append(buffer, static_cast<std::size_t>(n));
      }
    });
  }
  ~OwnTerminal() {
    stopped_ = true;
    if (reader_.joinable()) reader_.join();
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  bool usable() const { return reader_.joinable(); }
  const std::string& path() const { return path_; }
  dev_t device() const {
    struct stat info {};
    return ::fstat(slave_, &info) == 0 ? info.st_rdev : 0;
  }
  // What arrived so far, once nothing more has come for a moment; then forgotten.
  std::string take() {
    std::string taken;
    for (std::size_t seen = std::string::npos;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      std::lock_guard lock(mutex_);
      if (bytes_.size() == seen) {
        taken.swap(bytes_);
        return taken;
      }
      seen = bytes_.size();
    }
  }

 private:
  int master_ = -1, slave_ = -1;
  std::string path_;
  std::atomic<bool> stopped_{false};
  std::mutex mutex_;
  std::string bytes_;
  std::thread reader_;
};

}  // namespace stabcrit::testing
