#pragma once

#include <optional>
#include <string>

// A settings file read whole and replaced whole, so that a crash or a kill at any moment leaves
// either the old file or the new one, never a mixture and never half of one.
class AtomicFile {
 public:
  // The file's bytes; nullopt when there is no readable regular file.
  static std::optional<std::string> Read(const std::string& path);

  // Replaces the file's content: the new content goes to a temporary file in the same directory,
  // which is flushed to disk, given the old file's owner and group (where the writer may: root
  // any, a user a group of the user's own) and mode, and renamed over the old file; then the
  // directory is flushed. A file reached through a symbolic link stays a link and the file it
  // names is replaced; a link naming no file yet is written through, making the file
  // it names. Missing directories of the path itself are made (private to the user), never those
  // a link names. In a directory that is sticky and writable by everyone, a link is followed only
  // when it is the writer's own or the directory owner's, as the kernel's fs.protected_symlinks
  // would have it; another's is refused (the link kept).
  //
  // Answers false, with nothing changed, when the write is refused: a file without any write
  // permission bit (read-only for every user, root included, as the original platform's
  // read-only attribute), a directory without one or that may not be written, a full disk, a
  // symbolic link that leads round in a loop (the link is kept).
  // Then *failure (when given) says what refused, for a person to act on.
  //
  // Temporary files that a killed run left behind are removed. A temporary file is locked while
  // it is being written, which tells a leftover from one that another copy of the program is
  // writing at this moment.
  static bool Replace(const std::string& path, const std::string& content,
                      std::string* failure = nullptr);
};
