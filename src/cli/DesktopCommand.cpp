#include "cli/DesktopCommand.h"

#include <cstdio>
#include <string>
#include <vector>

#include "cli/ExitStatus.h"
#include "cli/ListWriter.h"
#include "cli/OffScreenRescue.h"
#include "cli/ScreenAreas.h"
#include "cli/WindowInventory.h"
#include "platform/ConsoleOutput.h"
#include "platform/WindowBackend.h"

namespace {

using Outcome = WindowBackend::Outcome;
using Action = DesktopRequest::Action;

void Say(const std::string& text) {
  std::fprintf(stderr, "Quandrel: %s\n", text.c_str());
  std::fflush(stderr);
}

void Print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

std::string Named(HWND window) {
  return "window " + std::to_string(HandleNumber(window));
}

// The exit status of a verb's outcome, with the reason told where it needs one.
int Status(Outcome outcome, HWND window, const char* verb) {
  switch (outcome) {
    case Outcome::kDone:
      return ExitStatus::kDone;
    case Outcome::kGone:
      Say(Named(window) + " does not exist.");
      return ExitStatus::kGone;
    case Outcome::kNotOffered:
      Say(std::string("this desktop does not let another program ") + verb + " its windows.");
      return ExitStatus::kNotOffered;
    case Outcome::kRefused:
      Say(std::string("the desktop would not ") + verb + " " + Named(window) + ".");
      return ExitStatus::kNotOffered;
    case Outcome::kInvalid:
      Say(std::string("the desktop refused to ") + verb + " " + Named(window) +
          " there (a place or size it cannot take).");
      return ExitStatus::kNotOffered;
  }
  return ExitStatus::kNotOffered;
}

int List(bool json) {
  const std::optional<std::vector<WindowRecord>> records = WindowInventory::Take();
  if (!records) {
    Say("the desktop could not be asked for its windows.");
    return ExitStatus::kNoDesktop;
  }
  Print(json ? ListWriter::Json(*records) : ListWriter::Tsv(*records));
  return ExitStatus::kDone;
}

int Move(WindowBackend& backend, HWND window, int x, int y) {
  if (const Outcome exists = backend.ConfirmExists(window); exists != Outcome::kDone) {
    return Status(exists, window, "move");
  }
  if (!backend.Can().outerRect || !backend.Can().move) {
    return Status(Outcome::kNotOffered, window, "move");
  }
  // As the form's Move: the window keeps its size.
  RECT outer{};
  if (const Outcome read = backend.OuterRect(window, outer); read != Outcome::kDone) {
    return Status(read, window, "move");
  }
  return Status(backend.Move(window, x, y, outer.right - outer.left, outer.bottom - outer.top),
                window, "move");
}

int Rescue(WindowBackend& backend, const std::optional<std::uint32_t>& only) {
  const std::optional<ScreenAreas> screens = ScreenAreas::Read();
  if (!backend.Can().outerRect || !backend.Can().move || !screens) {
    Say("this desktop does not tell another program where its windows and monitors are, or does "
        "not let it move them.");
    return ExitStatus::kNotOffered;
  }
  std::vector<WindowRecord> records;
  if (only) {
    const HWND window = HandleOf(*only);
    if (const Outcome exists = backend.ConfirmExists(window); exists != Outcome::kDone) {
      return Status(exists, window, "move");
    }
    records = WindowInventory::Describe({window});
  } else if (std::optional<std::vector<WindowRecord>> all = WindowInventory::Take()) {
    records = std::move(*all);
  } else {
    Say("the desktop could not be asked for its windows.");
    return ExitStatus::kNoDesktop;
  }
  int status = ExitStatus::kDone;
  for (const WindowRecord& record : records) {
    if (record.facts.gone || !record.rescue) continue;
    const QRect& target = *record.rescue;
    const HWND window = HandleOf(record.handle);
    const Outcome moved =
        backend.Move(window, target.left(), target.top(), target.width(), target.height());
    // A window that went meanwhile needs no rescue any more, unless it was the one named.
    if (moved == Outcome::kGone && !only) continue;
    if (moved != Outcome::kDone) {
      status = Status(moved, window, "move");
      continue;
    }
    Print(std::to_string(record.handle) + '\t' + std::to_string(target.left()) + '\t' +
          std::to_string(target.top()) + '\t' + std::to_string(target.width()) + '\t' +
          std::to_string(target.height()) + '\n');
  }
  return status;
}

}  // namespace

std::optional<int> DesktopCommand::Run(const DesktopRequest& request,
                                       const std::string& noDesktop) {
  if (request.Which() == Action::kNone) return std::nullopt;
  ConsoleOutput::Attach();
  if (!noDesktop.empty()) {
    Say(noDesktop);
    return ExitStatus::kNoDesktop;
  }
  WindowBackend& backend = WindowBackend::Current();
  const HWND window = HandleOf(request.Window().value_or(0));
  // As in the form, a command acts on a window of a listing: where the desktop names its windows
  // to a client only once it has listed them (KWin's stacking order gives the id its scripting
  // moves by), the listing comes first.
  const bool listsItself =
      request.Which() == Action::kList || (request.Which() == Action::kRescue && !request.Window());
  if (!listsItself && !backend.List([](HWND) { return true; })) {
    Say("the desktop could not be asked for its windows.");
    return ExitStatus::kNoDesktop;
  }
  if (request.Which() == Action::kList) return List(request.Json());
  const int status = Act(backend, request, window);
  // The requests a command sent must reach the desktop before the program ends: a connection
  // closed right after its last request may take it along unread (on a loaded machine a move
  // sent just before the end was seen never to land), so one round trip, which they come
  // before, ends the command.
  backend.ConfirmExists(window);
  return status;
}

int DesktopCommand::Act(WindowBackend& backend, const DesktopRequest& request, HWND window) {
  switch (request.Which()) {
    case Action::kNone:
    case Action::kList:
      break;
    case Action::kShow: {
      if (const Outcome exists = backend.ConfirmExists(window); exists != Outcome::kDone) {
        return Status(exists, window, "show");
      }
      bool wasVisible = false;
      return Status(backend.Show(window, wasVisible), window, "show");
    }
    case Action::kMinimize:
      if (const Outcome exists = backend.ConfirmExists(window); exists != Outcome::kDone) {
        return Status(exists, window, "minimize");
      }
      return Status(backend.Minimize(window), window, "minimize");
    case Action::kClose:
      // The platform's close minimizes, and tells whether the desktop did.
      if (const Outcome exists = backend.ConfirmExists(window); exists != Outcome::kDone) {
        return Status(exists, window, "minimize");
      }
      return Status(backend.MinimizeConfirmed(window), window, "minimize");
    case Action::kMove:
      return Move(backend, window, request.X(), request.Y());
    case Action::kRescue:
      return Rescue(backend, request.Window());
  }
  return ExitStatus::kDone;
}
