// Preloaded into the program by a test (LD_PRELOAD): counts the program's system calls on its
// settings file, the file's temporary files and its directory, and ends the process with SIGKILL
// just before the chosen one, as a kill or a power cut at that moment would.
//
//   QUANDREL_STOP_DIR   the settings directory (absolute)
//   QUANDREL_STOP_NAME  the settings file's name in it; its temporary files begin with that name
//   QUANDREL_STOP_AT    which call to stop at, 1 for the first; 0 or unset counts only
//
// Each call counted is named on standard error ("savestop: 3 openat ..."), and at the end the
// number of calls ("savestop: 12 calls"). Built without the sanitizers: it comes before their
// runtime in the process.
#include <dlfcn.h>
#include <fcntl.h>
// The name flock is a function of sys/file.h and a struct of fcntl.h; only the function is defined
// here.
#pragma GCC diagnostic ignored "-Wshadow"
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kMostDescriptors = 4096;

std::atomic<long> calls{0};
std::atomic<bool> watched[kMostDescriptors];

void Say(const char* text) {
  syscall(SYS_write, 2, text, std::strlen(text));
}

const char* Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Whether the path is the settings directory, the settings file or one of its temporary files.
bool Watched(const char* path) {
  const char* dir = Setting("QUANDREL_STOP_DIR");
  const char* name = Setting("QUANDREL_STOP_NAME");
  const std::size_t dirLength = std::strlen(dir);
  if (path == nullptr || dirLength == 0 || std::strncmp(path, dir, dirLength) != 0) return false;
  const char* rest = path + dirLength;
  while (*rest == '/') ++rest;
  return *rest == '\0' || (name[0] != '\0' && std::strncmp(rest, name, std::strlen(name)) == 0);
}

bool Watched(int fd) {
  return fd >= 0 && fd < kMostDescriptors && watched[fd].load();
}

void Watch(int fd, bool on) {
  if (fd >= 0 && fd < kMostDescriptors) watched[fd].store(on);
}

// Counts one call, and ends the process before it when it is the chosen one.
void Count(const char* call, const char* what) {
  const long number = ++calls;
  char line[512];
  std::snprintf(line, sizeof line, "savestop: %ld %s %s\n", number, call, what);
  Say(line);
  if (number == std::strtol(Setting("QUANDREL_STOP_AT"), nullptr, 10)) {
    Say("savestop: stopped\n");
    syscall(SYS_kill, getpid(), SIGKILL);
  }
}

void CountFd(const char* call, int fd) {
  char what[32];
  std::snprintf(what, sizeof what, "fd %d", fd);
  Count(call, what);
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

__attribute__((destructor)) void Report() {
  char line[64];
  std::snprintf(line, sizeof line, "savestop: %ld calls\n", calls.load());
  Say(line);
}

bool TakesMode(int flags) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

int Opened(const char* path, int fd) {
  if (fd >= 0 && Watched(path)) Watch(fd, true);
  return fd;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (TakesMode(flags)) {
    va_list list;
    va_start(list, flags);
    mode = static_cast<mode_t>(va_arg(list, int));
    va_end(list);
  }
  if (Watched(path)) Count("open", path);
  static const auto real = Next<int (*)(const char*, int, ...)>("open");
  return Opened(path, real(path, flags, mode));
}

int open64(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (TakesMode(flags)) {
    va_list list;
    va_start(list, flags);
    mode = static_cast<mode_t>(va_arg(list, int));
    va_end(list);
  }
  if (Watched(path)) Count("open", path);
  static const auto real = Next<int (*)(const char*, int, ...)>("open64");
  return Opened(path, real(path, flags, mode));
}

int openat(int dirfd, const char* path, int flags, ...) {
  mode_t mode = 0;
  if (TakesMode(flags)) {
    va_list list;
    va_start(list, flags);
    mode = static_cast<mode_t>(va_arg(list, int));
    va_end(list);
  }
  if (Watched(path)) Count("openat", path);
  static const auto real = Next<int (*)(int, const char*, int, ...)>("openat");
  return Opened(path, real(dirfd, path, flags, mode));
}

int openat64(int dirfd, const char* path, int flags, ...) {
  mode_t mode = 0;
  if (TakesMode(flags)) {
    va_list list;
    va_start(list, flags);
    mode = static_cast<mode_t>(va_arg(list, int));
    va_end(list);
  }
  if (Watched(path)) Count("openat", path);
  static const auto real = Next<int (*)(int, const char*, int, ...)>("openat64");
  return Opened(path, real(dirfd, path, flags, mode));
}

ssize_t write(int fd, const void* data, size_t size) {
  if (Watched(fd)) CountFd("write", fd);
  static const auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
  return real(fd, data, size);
}

int ftruncate(int fd, off_t length) {
  if (Watched(fd)) CountFd("ftruncate", fd);
  static const auto real = Next<int (*)(int, off_t)>("ftruncate");
  return real(fd, length);
}

int ftruncate64(int fd, off64_t length) {
  if (Watched(fd)) CountFd("ftruncate", fd);
  static const auto real = Next<int (*)(int, off64_t)>("ftruncate64");
  return real(fd, length);
}

int fsync(int fd) {
  if (Watched(fd)) CountFd("fsync", fd);
  static const auto real = Next<int (*)(int)>("fsync");
  return real(fd);
}

int fdatasync(int fd) {
  if (Watched(fd)) CountFd("fdatasync", fd);
  static const auto real = Next<int (*)(int)>("fdatasync");
  return real(fd);
}

int fchmod(int fd, mode_t mode) {
  if (Watched(fd)) CountFd("fchmod", fd);
  static const auto real = Next<int (*)(int, mode_t)>("fchmod");
  return real(fd, mode);
}

int fchown(int fd, uid_t owner, gid_t group) {
  if (Watched(fd)) CountFd("fchown", fd);
  static const auto real = Next<int (*)(int, uid_t, gid_t)>("fchown");
  return real(fd, owner, group);
}

int flock(int fd, int operation) {
  if (Watched(fd)) CountFd("flock", fd);
  static const auto real = Next<int (*)(int, int)>("flock");
  return real(fd, operation);
}

int close(int fd) {
  const bool counted = Watched(fd);
  if (counted) CountFd("close", fd);
  static const auto real = Next<int (*)(int)>("close");
  Watch(fd, false);
  return real(fd);
}

int rename(const char* from, const char* to) {
  if (Watched(from) || Watched(to)) Count("rename", to);
  static const auto real = Next<int (*)(const char*, const char*)>("rename");
  return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  if (Watched(from) || Watched(to)) Count("renameat", to);
  static const auto real = Next<int (*)(int, const char*, int, const char*)>("renameat");
  return real(fromDir, from, toDir, to);
}

int unlink(const char* path) {
  if (Watched(path)) Count("unlink", path);
  static const auto real = Next<int (*)(const char*)>("unlink");
  return real(path);
}

int unlinkat(int dirfd, const char* path, int flags) {
  if (Watched(path)) Count("unlinkat", path);
  static const auto real = Next<int (*)(int, const char*, int)>("unlinkat");
  return real(dirfd, path, flags);
}

int mkdir(const char* path, mode_t mode) {
  if (Watched(path)) Count("mkdir", path);
  static const auto real = Next<int (*)(const char*, mode_t)>("mkdir");
  return real(path, mode);
}

}  // extern "C"
