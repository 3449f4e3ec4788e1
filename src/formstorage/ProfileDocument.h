#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The text of a private-profile (INI) file, held in memory: read once, changed by the write
// rules, written back whole.
//
// A line "[" name "]" opens a section; key "=" value is an entry. Section names and keys compare
// without regard to letter case (ASCII letters only). CR LF, LF and a lone CR all end a line, so
// no value carries a CR. Lines nothing touches are written back byte for byte, each with its own
// line end; new lines take the line end the file uses first (LF for a file without one).
//
// Lookups go through indexes, so that a damaged file of many sections or many keys costs what
// reading it costs, not that times the number of keys a save writes. Lines are views into the
// text as read, and only the lines a write makes are kept on their own, so that reading a file of
// many megabytes costs no allocation per line.
class ProfileDocument {
 public:
  static ProfileDocument Parse(std::string content);
  std::string Serialize() const;

  // Lines are views into this object's own storage.
  ProfileDocument(const ProfileDocument&) = delete;
  ProfileDocument& operator=(const ProfileDocument&) = delete;
  ProfileDocument(ProfileDocument&&) = default;
  ProfileDocument& operator=(ProfileDocument&&) = default;

  // The value of the first entry named key in the first section named section: blanks around it
  // dropped and one pair of matching quotes (single or double) enclosing it removed.
  std::optional<std::string> Value(std::string_view section, std::string_view key) const;
  // The names of the section's entries, in the file's order.
  std::vector<std::string> Keys(std::string_view section) const;
  // The names of the sections, in the file's order.
  std::vector<std::string> Sections() const;

  // Replaces the value of an existing entry in place; else appends the entry after the last line
  // of its section that is not blank; else appends the section at the end of the file, set off
  // by a blank line.
  void Write(std::string_view section, std::string_view key, std::string_view value);
  // Removes the first section of that name with all its lines.
  void EraseSection(std::string_view section);
  // Removes the first entry of that name from the section.
  void EraseKey(std::string_view section, std::string_view key);

 private:
  enum class LineEnd : std::uint8_t { None, Lf, CrLf, Cr };

  struct Line {
    std::string_view text;
    LineEnd end = LineEnd::None;
  };

  // A section with its lines, the header first. The lines before the first header form a block
  // without a header, which no lookup finds.
  struct Block {
    std::vector<Line> lines;
    bool hasHeader = false;
    std::string name;
    // Folded key -> index of its first entry line; built on the first lookup.
    mutable std::unordered_map<std::string, std::size_t> keys;
    mutable bool indexed = false;
  };

  const Block* FindBlock(std::string_view section) const;
  Block* FindBlock(std::string_view section);
  std::optional<std::size_t> FindKey(const Block& block, std::string_view key) const;
  void IndexSections();
  ProfileDocument() = default;
  // Keeps text for the life of this object; the view stays valid.
  std::string_view Keep(std::string text);
  Line NewLine(std::string text);

  // The text as read (held apart, so that a move keeps its bytes where the views point) and the
  // texts of lines made since.
  std::unique_ptr<const std::string> content_;
  std::deque<std::string> made_;
  std::vector<Block> blocks_;
  // Folded section name -> index of its first block.
  std::unordered_map<std::string, std::size_t> sections_;
  LineEnd lineEnd_ = LineEnd::Lf;
};
