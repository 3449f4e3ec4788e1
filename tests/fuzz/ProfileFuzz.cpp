// Feeds arbitrary settings files and arguments to the private-profile functions and the text
// model: no read or write may touch memory outside its buffer (the sanitizers watch), lists and
// values stay inside the size asked for, and the text model writes back what it read (and a UTF-16
// file's text what it read).
//
// Built with clang's -fsanitize=fuzzer it is a libFuzzer target; otherwise its own main runs
// every file of the corpus directories it is given, each as it is and in a fixed series of
// mutations, so that the test command runs it as an ordinary test.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "formstorage/PrivateProfile.h"
#include "formstorage/ProfileDocument.h"
#include "formstorage/ProfileEncoding.h"
#include "formstorage/ProfileFile.h"

namespace {

constexpr char kGuard = '\x5A';

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "profile fuzz: %s\n", what);
  std::abort();
}

// The directory of the one settings file every case writes, made on first use.
const std::filesystem::path& TemporaryDirectory() {
  static const std::filesystem::path directory = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "profile-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      Fail("no temporary directory");
    }
    return std::filesystem::path(pattern);
  }();
  return directory;
}

std::string TemporaryFile() {
  return (TemporaryDirectory() / "fuzz.ini").string();
}

// A buffer of size bytes with guard bytes on both sides.
class GuardedBuffer {
 public:
  explicit GuardedBuffer(DWORD size) : bytes_(size + 16, kGuard), size_(size) {}
  char* Data() { return bytes_.data() + 8; }
  void Check(DWORD answered) const {
    for (std::size_t i = 0; i < 8; ++i) {
      if (bytes_[i] != kGuard || bytes_[bytes_.size() - 1 - i] != kGuard) {
        Fail("write outside the buffer");
      }
    }
    if (size_ > 0 && answered >= size_) {
      Fail("answer not below the buffer's size");
    }
  }

 private:
  std::vector<char> bytes_;
  DWORD size_;
};

// A NUL-free word taken from the input, for section names, keys and values.
std::string Word(std::string_view content, std::size_t seed) {
  if (content.empty()) {
    return std::string();
  }
  const std::size_t start = seed % content.size();
  std::string word;
  for (std::size_t i = start; i < content.size() && word.size() < 12; ++i) {
    if (content[i] == '\0') {
      break;
    }
    word.push_back(content[i]);
  }
  return word;
}

void Exercise(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return;
  }
  const auto bufferSize = static_cast<DWORD>(data[0] % 40);
  const std::uint8_t choice = data[1];
  const std::string_view content(reinterpret_cast<const char*>(data) + 2, size - 2);

  // The text model writes back byte for byte what it reads, once line ends are settled.
  const std::string once = ProfileDocument::Parse(std::string(content)).Serialize();
  if (ProfileDocument::Parse(once).Serialize() != once) {
    Fail("text model does not write back what it read");
  }

  // A UTF-16 file's text, read and written back, reads the same again.
  const std::string bytes(content);
  const ProfileEncoding::Kind kind = ProfileEncoding::Detect(bytes);
  const std::string text = ProfileEncoding::Decode(bytes, kind);
  if (ProfileEncoding::Decode(ProfileEncoding::Encode(text, kind), kind) != text) {
    Fail("a UTF-16 text written back does not read the same");
  }

  const std::string file = TemporaryFile();
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
  }
  const std::string section = Word(content, choice * 7u + 1);
  const std::string key = Word(content, choice * 13u + 3);
  const std::string value = Word(content, choice * 17u + 5);
  const char* sections[] = {nullptr, section.c_str()};
  const char* keys[] = {nullptr, key.c_str()};
  for (const char* s : sections) {
    for (const char* k : keys) {
      if (s == nullptr && k != nullptr) {
        continue;
      }
      GuardedBuffer buffer(bufferSize);
      const DWORD answered =
          GetPrivateProfileStringA(s, k, "default", buffer.Data(), bufferSize, file.c_str());
      buffer.Check(answered);
    }
  }
  switch (choice % 4) {
    case 0:
      WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str());
      break;
    case 1:
      WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, file.c_str());
      break;
    case 2:
      WritePrivateProfileStringA(section.c_str(), key.c_str(), nullptr, file.c_str());
      break;
    default:
      return;
  }
  GuardedBuffer after(bufferSize);
  after.Check(
      GetPrivateProfileStringA(nullptr, nullptr, "", after.Data(), bufferSize, file.c_str()));
}

std::string Mutated(const std::string& input, std::mt19937& random) {
  static const char kInteresting[] = {'[', ']', '=', '\r', '\n', ' ', '"', '\'', '\0', '\t'};
  std::string out = input;
  const int edits = 1 + static_cast<int>(random() % 8);
  for (int e = 0; e < edits; ++e) {
    const std::size_t at = out.empty() ? 0 : random() % (out.size() + 1);
    switch (random() % 5) {
      case 0:
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(at),
                   kInteresting[random() % sizeof kInteresting]);
        break;
      case 1:
        if (at < out.size()) {
          out.erase(at, 1 + random() % 8);
        }
        break;
      case 2:
        if (at < out.size()) {
          out[at] = static_cast<char>(random());
        }
        break;
      case 3:
        out.insert(at, out.substr(at, random() % 32));
        break;
      default:
        if (out.size() >= 1) {
          out[0] = static_cast<char>(random());
        }
        break;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Exercise(data, size);
  return 0;
}

#ifndef QUANDREL_LIBFUZZER
namespace {
void RemoveTemporaryDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(TemporaryDirectory(), ignored);
}

// Runs each corpus file and mutations of it; the mutations are the same on every run.
int RunCorpus(int argc, char** argv) {
  constexpr int kMutations = 300;
  std::mt19937 random(20261215);
  int inputs = 0;
  for (int a = 1; a < argc; ++a) {
    for (const auto& entry : std::filesystem::directory_iterator(argv[a])) {
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string seed((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
      const auto run = [&](const std::string& input) {
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
        ++inputs;
      };
      run(seed);
      for (int m = 0; m < kMutations; ++m) {
        run(Mutated(seed, random));
      }
    }
  }
  if (inputs == 0) {
    std::fprintf(stderr, "profile fuzz: no corpus\n");
    return 1;
  }
  std::printf("profile fuzz: %d inputs\n", inputs);
  return 0;
}

}  // namespace

// The cases run in a child, so that the temporary directory goes however they end: a failed
// check aborts, and a sanitizer's report ends the process without unwinding.
int main(int argc, char** argv) {
  TemporaryDirectory();
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    RemoveTemporaryDirectory();
    Fail("cannot fork");
  }
  if (child == 0) {
    std::exit(RunCorpus(argc, argv));
  }
  int status = 0;
  const pid_t waited = waitpid(child, &status, 0);
  RemoveTemporaryDirectory();
  if (waited != child) {
    Fail("lost the child running the cases");
  }
  if (WIFSIGNALED(status)) {
    std::fprintf(stderr, "profile fuzz: the cases ended by signal %d\n", WTERMSIG(status));
    return 1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
#endif
