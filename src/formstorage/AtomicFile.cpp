#include "formstorage/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

namespace {

constexpr const char* kTemporaryInfix = ".tmp";
constexpr int kTemporaryDigits = 6;
// As many links as the kernel follows in one name before it calls the chain a loop.
constexpr int kMaxLinks = 40;

// Closes a descriptor at the end of its scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) {
      close(fd_);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes now; answers whether the close reported no error (a late write error shows here).
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || close(fd) == 0;
  }

 private:
  int fd_;
};

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool MakeDirectories(const std::string& directory) {
  if (directory.empty()) {
    return true;
  }
  struct stat info {};
  if (stat(directory.c_str(), &info) == 0) {
    return S_ISDIR(info.st_mode);
  }
  const std::size_t slash = directory.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeDirectories(directory.substr(0, slash))) {
    return false;
  }
  // The configuration directory is private to the user, as the XDG directories are.
  return mkdir(directory.c_str(), 0700) == 0 || errno == EEXIST;
}

bool WriteAll(int fd, const std::string& content) {
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Whether the file, if it exists, and its directory may be written. A file without any write
// permission bit refuses every user, root included. The same holds for a directory without any
// write permission bit: root could still create the temporary file there, but a directory that
// nobody may write into refuses the write, as it does for every other user.
// Answers false and says why in *failure when either refuses.
bool Writable(const std::string& path, const std::string& directory, bool* exists, struct stat* old,
              std::string* failure) {
  struct stat info {};
  *exists = stat(path.c_str(), &info) == 0;
  if (*exists) {
    if (!S_ISREG(info.st_mode)) {
      *failure = "it is not a regular file";
      return false;
    }
    if ((info.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0) {
      *failure = "the file is read-only";
      return false;
    }
    *old = info;
  }
  struct stat dirInfo {};
  if (stat(directory.c_str(), &dirInfo) != 0 || !S_ISDIR(dirInfo.st_mode) ||
      (dirInfo.st_mode & 0222) == 0 || access(directory.c_str(), W_OK | X_OK) != 0) {
    *failure = "the directory " + directory + " may not be written";
    return false;
  }
  return true;
}

std::string SystemError(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

bool SameFile(const std::string& path, int fd) {
  struct stat byName {};
  struct stat byDescriptor {};
  return lstat(path.c_str(), &byName) == 0 && fstat(fd, &byDescriptor) == 0 &&
         byName.st_dev == byDescriptor.st_dev && byName.st_ino == byDescriptor.st_ino;
}

bool IsTemporaryName(const std::string& name, const std::string& base) {
  const std::string prefix = base + kTemporaryInfix;
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
    return false;
  }
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') {
      return false;
    }
  }
  return true;
}

// A temporary file that nobody holds locked belongs to a run that ended before renaming it.
void RemoveLeftovers(const std::string& directory, const std::string& base) {
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(directory.c_str()), closedir);
  if (!dir) {
    return;
  }
  while (const dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (!IsTemporaryName(name, base)) {
      continue;
    }
    std::string path = directory;
    path += '/';
    path += name;
    Descriptor fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid() || flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
      continue;
    }
    if (SameFile(path, fd.Get())) {
      unlink(path.c_str());
    }
  }
}

// Gives the new file the old one's owner and group where the writer may: root may give any, a
// user only a group of the user's own. What the writer may not give stays the writer's, as for any
// file the writer makes; the save goes on. Answers false only for a failure of another kind.
bool KeepOwner(int fd, const struct stat& old) {
  struct stat made {};
  if (fstat(fd, &made) != 0) {
    return false;
  }
  if (made.st_uid == old.st_uid && made.st_gid == old.st_gid) {
    return true;
  }
  if (fchown(fd, old.st_uid, old.st_gid) == 0) {
    return true;
  }
  if (errno != EPERM) {
    return false;
  }
  return made.st_gid == old.st_gid || fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0 ||
         errno == EPERM;
}

// The kernel's rule for links in shared directories (fs.protected_symlinks), kept whatever the
// kernel is set to, since a save resolves the chain itself: in a directory that is sticky and
// writable by everyone, a link is followed only when it belongs to the one following it or to the
// directory's owner. Anyone may place a link there, and following another user's would write
// wherever that user chose.
bool MayFollow(const std::string& link, const struct stat& info) {
  struct stat directory {};
  if (stat(DirectoryOf(link).c_str(), &directory) != 0) {
    return false;
  }
  const bool shared = (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & S_IWOTH) != 0;
  return !shared || info.st_uid == geteuid() || info.st_uid == directory.st_uid;
}

// The name a save replaces: the path itself, or the name its chain of symbolic links ends at, so
// that a link stays a link. A link naming a file that does not exist yet is written through, the
// file it names made; *followed tells that a link was followed. A chain that never ends (a link to
// itself, two naming each other) has no file to write: false, with *failure saying so.
bool SaveTarget(const std::string& path, std::string* target, bool* followed,
                std::string* failure) {
  std::string current = path;
  *followed = false;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat info {};
    if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      // Not there (yet), or no link: whatever it is, the checks of the write judge it.
      *target = current;
      return true;
    }
    if (!MayFollow(current, info)) {
      *failure = "it is a symbolic link of another user in a shared directory (" +
                 DirectoryOf(current) + ")";
      return false;
    }
    std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t n = readlink(current.c_str(), link.data(), link.size());
    if (n < 0 || static_cast<std::size_t>(n) >= link.size()) {
      const int error = n < 0 ? errno : ENAMETOOLONG;
      *failure = SystemError("cannot read the symbolic link " + current, error);
      return false;
    }
    link.resize(static_cast<std::size_t>(n));
    // A relative link is relative to the directory that holds it.
    if (link.empty() || link.front() != '/') {
      std::string resolved = DirectoryOf(current);
      resolved += '/';
      resolved += link;
      link = std::move(resolved);
    }
    current = std::move(link);
    *followed = true;
  }
  *failure = "it is a symbolic link that leads round in a loop";
  return false;
}

// Creates and locks a new temporary file beside the target; answers its descriptor, -1 when the
// directory refuses it.
int CreateTemporary(const std::string& target, bool exists, std::string* temporary) {
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 16; ++attempt) {
    char digits[kTemporaryDigits + 1];
    std::snprintf(digits, sizeof digits, "%06u", static_cast<unsigned>(random() % 1000000));
    *temporary = target + kTemporaryInfix + digits;
    // A new file gets the usual 0666 less the umask; a replaced one keeps its mode (later).
    Descriptor fd(
        open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666));
    if (!fd.Valid()) {
      if (errno == EEXIST) {
        continue;
      }
      return -1;
    }
    // Between the creation and the lock another run's clean-up may take the new file for a
    // leftover and remove it; then the name no longer leads here, and another name is tried.
    if (flock(fd.Get(), LOCK_EX) != 0 || !SameFile(*temporary, fd.Get())) {
      continue;
    }
    return fd.Release();
  }
  return -1;
}

}  // namespace

std::optional<std::string> AtomicFile::Read(const std::string& path) {
  Descriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat info {};
  if (!fd.Valid() || fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return std::nullopt;
  }
  std::string content;
  content.resize(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  // The file may shrink or grow while it is read: what is there is read.
  while (true) {
    if (done == content.size()) {
      content.resize(done + 4096);
    }
    const ssize_t n = read(fd.Get(), content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      return std::nullopt;
    }
    if (n == 0) {
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  content.resize(done);
  return content;
}

bool AtomicFile::Replace(const std::string& path, const std::string& content,
                         std::string* failure) {
  std::string unused;
  std::string& why = failure != nullptr ? *failure : unused;
  std::string target;
  bool followed = false;
  if (!SaveTarget(path, &target, &followed, &why)) {
    return false;
  }
  const std::string directory = DirectoryOf(target);
  // Only the configured file's own directory is made: a link into a directory that is not there
  // is refused by the checks below rather than followed by a new tree.
  if (!followed && !MakeDirectories(directory)) {
    const int error = errno;
    why = SystemError("cannot make the directory " + directory, error);
    return false;
  }
  bool exists = false;
  struct stat old {};
  if (!Writable(target, directory, &exists, &old, &why)) {
    return false;
  }
  RemoveLeftovers(directory, BaseNameOf(target));

  std::string temporary;
  Descriptor fd(CreateTemporary(target, exists, &temporary));
  if (!fd.Valid()) {
    const int error = errno;
    why = SystemError("cannot make a temporary file in " + directory, error);
    return false;
  }
  // The lock is held until the rename, so no clean-up takes this file for a leftover.
  // The owner before the mode: a change of owner may clear the mode's set-id bits.
  bool ok = WriteAll(fd.Get(), content) &&
            (!exists || (KeepOwner(fd.Get(), old) && fchmod(fd.Get(), old.st_mode & 07777) == 0)) &&
            fsync(fd.Get()) == 0 && rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    const int error = errno;
    unlink(temporary.c_str());
    why = SystemError("cannot write " + temporary + " and rename it over the file", error);
    return false;
  }
  fd.Close();
  // The rename itself reaches the disk only with the directory.
  Descriptor dir(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Valid()) {
    fsync(dir.Get());
  }
  return true;
}
