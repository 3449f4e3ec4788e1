#pragma once
// Windows' own window services as the contract's desktop (TestDesktop): each window made by a
// helper process of its own (quandrel-win32helper), and the system's calls, with the X server
// under Wine's X11 driver where there is one, as the witness. Wine's CloseWindow answers TRUE for
// a window that no longer exists, where Windows answers FALSE: each has its table.

#include <QProcess>
#include <memory>
#include <vector>

#include "TestDesktop.h"
#include "XWitness.h"
#include "platform/WinApi.h"

class WineTestDesktop final : public TestDesktop {
 public:
  WineTestDesktop();
  ~WineTestDesktop() override;

  const Table& Can() const override;
  bool Start() override;
  void Stop() override;
  int Make(const QByteArray& title) override;
  bool Close(int window) override;
  bool Activate(int window) override;
  // The foreground window.
  bool Active(int window) override;
  // Minimized as the system tells it, and as the window manager does where one runs.
  bool Minimized(int window) override;
  // Where the frame the user sees stands (see VisibleFrame), with the window rectangle's size.
  std::optional<QRect> Frame(int window) override;
  QString Owner() const override;
  // The program's own run names the same windows by the system's handles.
  std::optional<CommandLine> CommandLineRun() const override;

 private:
  struct Made {
    std::unique_ptr<QProcess> helper;
    HWND window = nullptr;
  };
  HWND Window(int window) const;

  bool underWine_;
  XWitness x_;
  std::vector<Made> made_;
};
