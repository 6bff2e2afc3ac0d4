#pragma once
// A small file system of a test's own: a tmpfs mounted in a private mount
// namespace of a child process, so a test can fill a disk or make one
// read-only without touching the machine. Needs the right to mount (root, or
// a user namespace); where that is missing the test is skipped and says why.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

namespace stabcrit::testing {

// How the child of inOwnFileSystem says it could not set up its file system.
constexpr int NoPrivateMount = 77;
constexpr int CannotEnterMount = 78;

// Runs `body` in a child process with a tmpfs (mount `options`, e.g.
// "size=256k") on the fresh subdirectory `where`, made its current directory.
// The child's failures are reported by the child; the parent checks that it
// ended cleanly.
inline void inOwnFileSystem(const std::filesystem::path& where, const std::string& options,
                            const std::function<void()>& body) {
  std::filesystem::create_directory(where);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("stabcrit-test", where.c_str(), "tmpfs", 0, options.c_str()) != 0)
      ::_exit(NoPrivateMount);
    if (::chdir(where.c_str()) != 0) ::_exit(CannotEnterMount);
    body();
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal";
  if (WEXITSTATUS(status) == NoPrivateMount) GTEST_SKIP() << "no private mount here (needs root or a user namespace)";
  ASSERT_NE(WEXITSTATUS(status), CannotEnterMount) << "the child could not enter " << where;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "see the child's failures above";
}

// Inside inOwnFileSystem: makes the current directory's file system read-only.
inline void remountCurrentReadOnly() {
  ASSERT_EQ(::mount(nullptr, std::filesystem::current_path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
      << "cannot remount " << std::filesystem::current_path() << " read-only";
}

}  // namespace stabcrit::testing
