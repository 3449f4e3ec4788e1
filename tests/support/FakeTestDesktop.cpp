#include "FakeTestDesktop.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QFileInfo>

#include "FakeDesktop.h"
#include "SystemTexts.h"

namespace {

using Effect = TestDesktop::Effect;
using Box = TestDesktop::Box;

const TestDesktop::Table kFake{
    .listed = {{Effect::kActivated, Box::kNone, 0, std::nullopt},
               {Effect::kMinimized, Box::kNone, 0, std::nullopt},
               {Effect::kMinimized, Box::kNone, 0, std::nullopt},
               {Effect::kMoved, Box::kNone, 0, std::nullopt}},
    .closed = {{Effect::kNothing, Box::kNone, 0, ERROR_INVALID_WINDOW_HANDLE},
               {Effect::kNothing, Box::kNone, 0, ERROR_INVALID_WINDOW_HANDLE},
               {Effect::kNothing, Box::kClose, ERROR_INVALID_WINDOW_HANDLE,
                ERROR_INVALID_WINDOW_HANDLE},
               {Effect::kNothing, Box::kMove, 0, ERROR_INVALID_WINDOW_HANDLE}},
    .popupMenu = true,
    .movesFarOffTheScreen = true};

}  // namespace

FakeTestDesktop::FakeTestDesktop() : desktop_(FakeDesktop::Install()) {}

const TestDesktop::Table& FakeTestDesktop::Can() const {
  return kFake;
}

void FakeTestDesktop::Stop() {
  // The windows a test made go with it; the form's stays.
  std::vector<FakeDesktop::Window> kept;
  for (const FakeDesktop::Window& window : desktop_.windows) {
    if (window.handle == form_) kept.push_back(window);
  }
  desktop_.windows = kept;
}

bool FakeTestDesktop::FormShown() {
  if (form_ == 0) {
    form_ = desktop_.Add(SystemTexts::kFormCaption.toStdString(), static_cast<DWORD>(::getpid()));
  }
  return true;
}

int FakeTestDesktop::Make(const QByteArray& title) {
  return static_cast<int>(desktop_.Add(title.toStdString(), static_cast<DWORD>(::getpid())));
}

bool FakeTestDesktop::Close(int window) {
  desktop_.Remove(static_cast<HWND>(window));
  return true;
}

bool FakeTestDesktop::Activate(int window) {
  desktop_.SetActive(static_cast<HWND>(window));
  return true;
}

bool FakeTestDesktop::Active(int window) {
  return desktop_.Active() == static_cast<HWND>(window);
}

bool FakeTestDesktop::Minimized(int window) {
  const FakeDesktop::Window* found = desktop_.Find(static_cast<HWND>(window));
  return found != nullptr && found->iconic;
}

std::optional<QRect> FakeTestDesktop::Frame(int window) {
  const FakeDesktop::Window* found = desktop_.Find(static_cast<HWND>(window));
  if (found == nullptr) return std::nullopt;
  const RECT& r = found->outer;
  return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

QString FakeTestDesktop::Owner() const {
  return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}
