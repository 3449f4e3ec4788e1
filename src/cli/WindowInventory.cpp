#include "cli/WindowInventory.h"

#include <array>
#include <cstring>
#include <string_view>

#include "cli/OffScreenRescue.h"
#include "cli/OwnerNames.h"
#include "cli/ScreenAreas.h"
#include "platform/SystemRules.h"
#include "platform/Utf8.h"

namespace {

struct Listing {
  std::vector<WindowRecord> records;
  std::vector<HWND> windows;
  OwnerNames owners;
};

BOOL CALLBACK Visit(HWND handle, LPARAM param) {
  auto& listing = *reinterpret_cast<Listing*>(param);
  // As the form: a window that vanished since the enumeration gets no row.
  DWORD pid = 0;
  // As the form asks: where every question is a round trip, the process id also tells that the
  // window exists.
  if (SystemRules::ProcessesPerRebuild()) {
    if (GetWindowThreadProcessId(handle, &pid) == 0) return TRUE;
  } else {
    if (IsWindow(handle) == FALSE) return TRUE;
    GetWindowThreadProcessId(handle, &pid);
  }
  std::array<char, 255> buffer{};
  GetWindowTextA(handle, buffer.data(), static_cast<int>(buffer.size()));
  const std::string_view text(buffer.data(), strnlen(buffer.data(), buffer.size()));
  WindowRecord record;
  record.handle = HandleNumber(handle);
  record.pid = pid;
  record.title = std::string(text.substr(0, Utf8::CutLength(text, text.size())));
  if (pid != 0) record.owner = listing.owners.Of(pid);
  listing.records.push_back(std::move(record));
  listing.windows.push_back(handle);
  return TRUE;
}

void AddFacts(std::vector<WindowRecord>& records, const std::vector<HWND>& windows) {
  WindowBackend& backend = WindowBackend::Current();
  std::vector<WindowBackend::Facts> facts = backend.Describe(windows);
  const std::optional<ScreenAreas> screens = ScreenAreas::Read();
  for (std::size_t i = 0; i < records.size() && i < facts.size(); ++i) {
    records[i].facts = std::move(facts[i]);
    const WindowBackend::Facts& fact = records[i].facts;
    if (screens && fact.outer) {
      records[i].rescue = OffScreenRescue::Target(*fact.outer, Placeable(fact), screens->workArea,
                                                  screens->monitors);
      records[i].offScreen = records[i].rescue.has_value();
    }
  }
}

}  // namespace

std::optional<std::vector<WindowRecord>> WindowInventory::Take() {
  Listing listing;
  SetLastError(ERROR_SUCCESS);
  if (EnumWindows(Visit, reinterpret_cast<LPARAM>(&listing)) == FALSE &&
      GetLastError() != ERROR_SUCCESS) {
    return std::nullopt;
  }
  AddFacts(listing.records, listing.windows);
  return std::move(listing.records);
}

std::vector<WindowRecord> WindowInventory::Describe(const std::vector<HWND>& windows) {
  std::vector<WindowRecord> records(windows.size());
  for (std::size_t i = 0; i < windows.size(); ++i) records[i].handle = HandleNumber(windows[i]);
  AddFacts(records, windows);
  return records;
}
