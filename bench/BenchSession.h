#pragma once
// What the X11 benchmarks start from: a private display with openbox that the toolkit and the
// helper clients are pointed at, with a settings directory (and, where asked, a runtime
// directory) of the benchmark's own; the helper clients that make the windows; the form shown.
// Header only: every .cpp of this folder is a benchmark program of its own.

#include <QFile>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <memory>
#include <vector>

#include "support/PrivateDisplay.h"
#include "support/WindowHelper.h"
#include "testhide/TForm1.h"

class BenchSession {
 public:
  // runtime false keeps the caller's runtime directory (a Wayland session's).
  explicit BenchSession(QSize size, bool runtime = true) : display_(size) {
    if (!display_.Ready()) {
      std::fprintf(stderr, "No private display: %s\n", qPrintable(display_.Error()));
      return;
    }
    qputenv("DISPLAY", display_.Name().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    if (runtime) {
      // Private to this user, as the toolkit wants it.
      QFile::setPermissions(runtime_.path(),
                            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
      qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
    }
    ready_ = true;
  }

  // Whether the display is up; a message has been printed otherwise.
  bool Ready() const { return ready_; }
  PrivateDisplay& Display() { return display_; }

 private:
  PrivateDisplay display_;
  QTemporaryDir config_;
  QTemporaryDir runtime_;
  bool ready_ = false;
};

// Starts count helper clients on $DISPLAY; false, with a message, when one did not start.
inline bool StartHelpers(int count, std::vector<std::unique_ptr<WindowHelper>>& helpers) {
  for (int i = 0; i < count; ++i) {
    helpers.push_back(std::make_unique<WindowHelper>());
    if (!helpers.back()->Started()) {
      std::fprintf(stderr, "A helper client did not start\n");
      return false;
    }
  }
  return true;
}

// The main form, shown and exposed; nullptr, with a message, when it did not show.
inline std::unique_ptr<TForm1> ShowForm() {
  auto form = std::make_unique<TForm1>();
  form->show();
  if (!QTest::qWaitForWindowExposed(form.get())) {
    std::fprintf(stderr, "The form did not show\n");
    return nullptr;
  }
  return form;
}
