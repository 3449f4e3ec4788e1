#include "cli/ListWriter.h"

#include <cstdint>

#include "cli/JsonText.h"

namespace {

std::string TsvText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        // The other control characters would act on a terminal that shows the list.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          static const char hex[] = "0123456789abcdef";
          out += "\\x";
          out += hex[(static_cast<unsigned char>(c) >> 4) & 0xF];
          out += hex[static_cast<unsigned char>(c) & 0xF];
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::string Number(std::int64_t value) {
  return std::to_string(value);
}

std::string TsvState(const WindowRecord& record) {
  const WindowBackend::Facts& facts = record.facts;
  if (!facts.hidden && !facts.minimized && !facts.maximized && !record.offScreen) return "-";
  std::string state;
  const auto add = [&state](const std::optional<bool>& flag, const char* word) {
    if (flag.value_or(false)) {
      if (!state.empty()) state += ',';
      state += word;
    }
  };
  add(facts.hidden, "hidden");
  add(facts.minimized, "minimized");
  add(facts.maximized, "maximized");
  add(record.offScreen, "off-screen");
  return state.empty() ? "normal" : state;
}

std::string JsonFlag(const std::optional<bool>& flag) {
  if (!flag) return "null";
  return *flag ? "true" : "false";
}

}  // namespace

std::string ListWriter::Tsv(const std::vector<WindowRecord>& records) {
  std::string out = "HANDLE\tOWNER\tPID\tX\tY\tWIDTH\tHEIGHT\tSTATE\tTITLE\n";
  for (const WindowRecord& record : records) {
    out += Number(record.handle);
    out += '\t';
    out += record.owner.empty() ? "-" : TsvText(record.owner);
    out += '\t';
    out += record.pid != 0 ? Number(record.pid) : "-";
    if (const std::optional<RECT>& r = record.facts.outer) {
      for (const std::int64_t value :
           {std::int64_t{r->left}, std::int64_t{r->top}, std::int64_t{r->right} - r->left,
            std::int64_t{r->bottom} - r->top}) {
        out += '\t';
        out += Number(value);
      }
    } else {
      out += "\t-\t-\t-\t-";
    }
    out += '\t';
    out += TsvState(record);
    out += '\t';
    out += TsvText(record.title);
    out += '\n';
  }
  return out;
}

std::string ListWriter::Json(const std::vector<WindowRecord>& records) {
  std::string out = "[";
  bool first = true;
  for (const WindowRecord& record : records) {
    out += first ? "\n" : ",\n";
    first = false;
    out += "{\"handle\":" + Number(record.handle);
    out += ",\"owner\":" +
           (record.owner.empty() ? std::string("null") : JsonText::Quoted(record.owner));
    out += ",\"pid\":" + (record.pid != 0 ? Number(record.pid) : std::string("null"));
    out += ",\"rect\":";
    if (const std::optional<RECT>& r = record.facts.outer) {
      out += "{\"x\":" + Number(r->left) + ",\"y\":" + Number(r->top) +
             ",\"width\":" + Number(std::int64_t{r->right} - r->left) +
             ",\"height\":" + Number(std::int64_t{r->bottom} - r->top) + "}";
    } else {
      out += "null";
    }
    out += ",\"hidden\":" + JsonFlag(record.facts.hidden);
    out += ",\"minimized\":" + JsonFlag(record.facts.minimized);
    out += ",\"maximized\":" + JsonFlag(record.facts.maximized);
    out += ",\"offScreen\":" + JsonFlag(record.offScreen);
    out += ",\"title\":" + JsonText::Quoted(record.title);
    out += '}';
  }
  out += first ? "]\n" : "\n]\n";
  return out;
}
