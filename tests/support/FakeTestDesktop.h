#pragma once
// The desktop made of a table (FakeDesktop) as the contract's desktop (TestDesktop), for the
// form's rules on Qt's offscreen platform without any display: the windows are the table's, and
// the table is the witness. It minimizes and moves what it lists, as a desktop that does all.

#include "TestDesktop.h"
#include "platform/WinApi.h"

class FakeDesktop;

class FakeTestDesktop final : public TestDesktop {
 public:
  // Chooses a new FakeDesktop as the backend of the run: before the application exists.
  FakeTestDesktop();

  FakeDesktop& Desktop() { return desktop_; }

  const Table& Can() const override;
  bool Start() override { return true; }
  void Stop() override;
  // The program's own window, listed by the desktop as any other.
  bool FormShown() override;
  int Make(const QByteArray& title) override;
  bool Close(int window) override;
  bool Activate(int window) override;
  bool Active(int window) override;
  bool Minimized(int window) override;
  std::optional<QRect> Frame(int window) override;
  // The test program itself owns every window of the table.
  QString Owner() const override;

 private:
  FakeDesktop& desktop_;
  HWND form_ = 0;
};
