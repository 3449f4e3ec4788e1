/*
 * Splits INI text into blocks of lines, one for each section header after a leading block for what
 * comes before the first, and writes it back with untouched lines keeping their text and order.
 * Lines are views into content_ or into strings that Keep stores in made_, so both must live as
 * long as the lines. Lookups go through sections_, from folded name to block index, and through a
 * key index that a block builds when first searched; an edit has to keep both in step with the
 * lines.
 */
#include "formstorage/ProfileDocument.h"

#include <initializer_list>

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && IsBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// Only ASCII letters fold; bytes of multi-byte characters compare as they are.
std::string Folded(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return folded;
}

// Built by appending: GCC 12 warns falsely of overlapping copies for chains of operator+ at -O3.
std::string Joined(std::initializer_list<std::string_view> parts) {
  std::size_t size = 0;
  for (std::string_view part : parts) {
    size += part.size();
  }
  std::string joined;
  joined.reserve(size);
  for (std::string_view part : parts) {
    joined.append(part);
  }
  return joined;
}

// The first closing bracket ends the name and what follows it is ignored: "[ Main ] x" gives
// "Main". On failure name is left untouched.
bool SectionName(std::string_view text, std::string_view* name) {
  text = TrimBlanks(text);
  if (text.empty() || text.front() != '[') {
    return false;
  }
  const std::size_t close = text.find(']');
  if (close == std::string_view::npos) {
    return false;
  }
  *name = TrimBlanks(text.substr(1, close - 1));
  return true;
}

// A header line is never an entry, even when it holds an equals sign.
bool Entry(std::string_view text, std::string_view* name, std::string_view* value) {
  // The first equals sign divides the line, so "a=b=c" gives the name "a" and the value "b=c".
  // Blanks around the value are left for the caller to trim.
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    return false;
  }
  std::string_view ignored;
  if (SectionName(text, &ignored)) {
    return false;
  }
  *name = TrimBlanks(text.substr(0, equals));
  *value = text.substr(equals + 1);
  return true;
}

// Where the line that starts at start ends: its CR or LF, npos for a last line without one. A
// plain loop: a file of many megabytes is scanned in a few milliseconds.
std::size_t LineEndAt(std::string_view content, std::size_t start) {
  for (std::size_t i = start; i < content.size(); ++i) {
    if (content[i] == '\n' || content[i] == '\r') {
      return i;
    }
  }
  return std::string_view::npos;
}

bool IsBlankLine(std::string_view text) {
  return TrimBlanks(text).empty();
}

}  // namespace

ProfileDocument ProfileDocument::Parse(std::string text) {
  ProfileDocument profile;
  // Held through a pointer so that the characters stay at the same address when the document is
  // moved; a short string moved by itself would take its characters along and leave the views
  // dangling.
  profile.content_ = std::make_unique<const std::string>(std::move(text));
  const std::string_view content(*profile.content_);
  // The leading block has no header and exists even for empty text, so blocks_.back() below is
  // valid from the first line on.
  profile.blocks_.emplace_back();
  bool sawLineEnd = false;
  std::size_t start = 0;
  while (start < content.size()) {
    const std::size_t end = LineEndAt(content, start);
    Line line;
    if (end == std::string_view::npos) {
      line.text = content.substr(start);
      start = content.size();
    } else {
      line.text = content.substr(start, end - start);
      if (content[end] == '\n') {
        line.end = LineEnd::Lf;
        // A CR directly before a LF is one line end, not two; otherwise a CrLf file would gain an
        // empty line after each of its lines.
        start = end + 1;
      } else if (end + 1 < content.size() && content[end + 1] == '\n') {
        line.end = LineEnd::CrLf;
        start = end + 2;
      } else {
        line.end = LineEnd::Cr;
        start = end + 1;
      }
      // The first line end found becomes the document's own, used for lines added later; in a
      // mixed file the other lines keep theirs.
      if (!sawLineEnd) {
        profile.lineEnd_ = line.end;
        sawLineEnd = true;
      }
    }
    std::string_view name;
    if (SectionName(line.text, &name)) {
      Block block;
      block.hasHeader = true;
      block.name = std::string(name);
      profile.blocks_.push_back(std::move(block));
    }
    profile.blocks_.back().lines.push_back(line);
  }
  profile.IndexSections();
  return profile;
}

std::string ProfileDocument::Serialize() const {
  std::size_t size = 0;
  for (const Block& block : blocks_) {
    for (const Line& line : block.lines) {
      // Two characters are the longest line end, so the reserve covers the whole output.
      size += line.text.size() + 2;
    }
  }
  std::string out;
  out.reserve(size);
  for (const Block& block : blocks_) {
    for (const Line& line : block.lines) {
      out += line.text;
      // The last line of a file without a final line end gets the file's own.
      switch (line.end == LineEnd::None ? lineEnd_ : line.end) {
        case LineEnd::CrLf:
          out += "\r\n";
          break;
        case LineEnd::Cr:
          out += '\r';
          break;
        default:
          out += '\n';
          break;
      }
    }
  }
  return out;
}

void ProfileDocument::IndexSections() {
  sections_.clear();
  for (std::size_t i = 0; i < blocks_.size(); ++i) {
    if (blocks_[i].hasHeader) {
      // try_emplace keeps the first of several sections whose names fold alike. The leading block
      // is left out, so no section name, not even an empty one, finds it.
      sections_.try_emplace(Folded(blocks_[i].name), i);
    }
  }
}

const ProfileDocument::Block* ProfileDocument::FindBlock(std::string_view section) const {
  const auto found = sections_.find(Folded(section));
  return found == sections_.end() ? nullptr : &blocks_[found->second];
}

ProfileDocument::Block* ProfileDocument::FindBlock(std::string_view section) {
  const auto found = sections_.find(Folded(section));
  return found == sections_.end() ? nullptr : &blocks_[found->second];
}

std::optional<std::size_t> ProfileDocument::FindKey(const Block& block,
                                                    std::string_view key) const {
  // The index is built on the first search and kept until an erased key marks it stale. It stores
  // line numbers, so inserting or erasing a line must either leave the indexed ones in place or
  // clear the flag.
  if (!block.indexed) {
    block.keys.clear();
    for (std::size_t i = 1; i < block.lines.size(); ++i) {
      std::string_view name;
      std::string_view value;
      if (Entry(block.lines[i].text, &name, &value)) {
        // The first of duplicate keys wins, for reading as well as for replacing.
        block.keys.try_emplace(Folded(name), i);
      }
    }
    block.indexed = true;
  }
  const auto found = block.keys.find(Folded(key));
  if (found == block.keys.end()) {
    return std::nullopt;
  }
  return found->second;
}

std::optional<std::string> ProfileDocument::Value(std::string_view section,
                                                  std::string_view key) const {
  const Block* block = FindBlock(section);
  if (block == nullptr) {
    return std::nullopt;
  }
  const auto line = FindKey(*block, key);
  if (!line) {
    return std::nullopt;
  }
  std::string_view name;
  std::string_view value;
  Entry(block->lines[*line].text, &name, &value);
  // Trimming comes before the quote test, so blanks outside the quotes go and those inside stay.
  // The length test keeps a lone quote character from being taken for a pair; two quotes with
  // nothing between them give an empty value.
  value = TrimBlanks(value);
  if (value.size() >= 2 && value.front() == value.back() &&
      (value.front() == '"' || value.front() == '\'')) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

// Names come in file order and as spelled, duplicates included, because the lines are read rather
// than the index.
std::vector<std::string> ProfileDocument::Keys(std::string_view section) const {
  std::vector<std::string> keys;
  if (const Block* block = FindBlock(section)) {
    for (std::size_t i = 1; i < block->lines.size(); ++i) {
      std::string_view name;
      std::string_view value;
      if (Entry(block->lines[i].text, &name, &value)) {
        keys.emplace_back(name);
      }
    }
  }
  return keys;
}

std::vector<std::string> ProfileDocument::Sections() const {
  std::vector<std::string> sections;
  for (const Block& block : blocks_) {
    if (block.hasHeader) {
      sections.push_back(block.name);
    }
  }
  return sections;
}

// Line texts are views, so a new text needs an owner. The view holds only while the stored string
// stays put: made_ must not relocate its elements as it grows.
std::string_view ProfileDocument::Keep(std::string text) {
  made_.push_back(std::move(text));
  return made_.back();
}

ProfileDocument::Line ProfileDocument::NewLine(std::string text) {
  return Line{Keep(std::move(text)), lineEnd_};
}

void ProfileDocument::Write(std::string_view section, std::string_view key,
                            std::string_view value) {
  Block* block = FindBlock(section);
  if (block == nullptr) {
    // The last line of the file, wherever it is, decides whether a blank line sets the new
    // section off.
    for (auto it = blocks_.rbegin(); it != blocks_.rend(); ++it) {
      // Blocks without lines are passed over; for empty text no line is found and the new section
      // starts without a blank line before it.
      if (!it->lines.empty()) {
        if (!IsBlankLine(it->lines.back().text)) {
          it->lines.push_back(NewLine(std::string()));
        }
        break;
      }
    }
    Block added;
    added.hasHeader = true;
    added.name = std::string(section);
    added.lines.push_back(NewLine(Joined({"[", section, "]"})));
    added.lines.push_back(NewLine(Joined({key, "=", value})));
    blocks_.push_back(std::move(added));
    // The block was appended, so the indexes of the others still hold and one new entry is enough.
    sections_.try_emplace(Folded(section), blocks_.size() - 1);
    return;
  }
  if (const auto line = FindKey(*block, key)) {
    std::string_view& text = block->lines[*line].text;
    // The old text up to and including the equals sign is kept, with the key's spelling: writing
    // "2" over "Size = 1" gives "Size =2". The joined copy is made before the view is redirected.
    text = Keep(Joined({text.substr(0, text.find('=') + 1), value}));
    return;
  }
  // After the section's last line that is not blank, so that the blank line before the next
  // section stays where it is. Only blank lines follow the new one, so the key index holds.
  std::size_t at = block->lines.size();
  // Stopping at 1 keeps the new entry below the header. With a header, one entry and one blank
  // line, at goes from 3 to 2 and the entry lands before the blank line.
  while (at > 1 && IsBlankLine(block->lines[at - 1].text)) {
    --at;
  }
  block->lines.insert(block->lines.begin() + static_cast<std::ptrdiff_t>(at),
                      NewLine(Joined({key, "=", value})));
  if (block->indexed) {
    block->keys.try_emplace(Folded(key), at);
  }
}

void ProfileDocument::EraseSection(std::string_view section) {
  const auto found = sections_.find(Folded(section));
  if (found == sections_.end()) {
    return;
  }
  blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(found->second));
  // Blocks after the erased one have moved down by one, so the stored indexes are rebuilt. A later
  // section of the same name, hidden until now, becomes the one found.
  IndexSections();
}

void ProfileDocument::EraseKey(std::string_view section, std::string_view key) {
  Block* block = FindBlock(section);
  if (block == nullptr) {
    return;
  }
  if (const auto line = FindKey(*block, key)) {
    block->lines.erase(block->lines.begin() + static_cast<std::ptrdiff_t>(*line));
    // Lines below the erased one have moved up, so the next search rebuilds the index; a later
    // duplicate of the key is then the one it finds.
    block->indexed = false;
  }
}
