#pragma once
// The owners' executable file names during one listing, through the process snapshot as the form
// reads them: each process is looked up once, however many windows it has.

#include <cstdint>
#include <string>
#include <unordered_map>

class OwnerNames {
 public:
  // The file name of the process's executable (the last element of its path); empty where it
  // cannot be read.
  const std::string& Of(std::uint32_t pid);

 private:
  std::unordered_map<std::uint32_t, std::string> names_;
  // Where one snapshot serves the whole listing: whether it has been walked.
  bool walked_ = false;
};
