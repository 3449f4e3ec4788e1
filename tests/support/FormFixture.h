#pragma once
// The main form as its X11 tests need it: shown on a fresh settings directory (ShownForm), beside
// the helper client whose real windows it lists and a probe of what the window manager made of
// them. A test
// class derives from it (after QObject), calls Start() in init() and Stop() in cleanup().

#include <QByteArray>
#include <QStringList>
#include <memory>

#include "ShownForm.h"
#include "WindowHelper.h"
#include "XProbe.h"
#include "testhide/TForm1.h"

class FormFixture {
 public:
  enum class Windows { None, Helper };   // whether Start() also starts the helper client
  enum class Shown { Exposed, Active };  // what Start() waits for once the form is shown

  explicit FormFixture(Windows windows = Windows::Helper, Shown shown = Shown::Exposed);
  FormFixture(const FormFixture&) = delete;
  FormFixture& operator=(const FormFixture&) = delete;

 protected:
  ~FormFixture();

  // A fresh settings directory as XDG_CONFIG_HOME, the helper client and the form shown; false,
  // with a warning that says which step failed, when one did.
  bool Start();
  // The form goes first: its destruction still writes its settings.
  void Stop();

  void Rebuild();
  // The grid row whose handle column holds the window's id; -1 when none does.
  int RowOf(quint32 window) const;
  bool Select(quint32 window);
  // The handle column, top to bottom.
  QStringList Handles() const;
  // A mapped window of the helper client; 0 (with the helper's answer as a warning) on failure.
  quint32 MakeWindow(const QByteArray& title);
  // The window manager has taken the window and finished doing so (see XProbe::Managed).
  bool Managed(quint32 window);
  // Only the window's WM_STATE has become Normal: enough for the list, which shows a mapped
  // window as the client inside its frame once the window manager has taken it (until then the
  // frame stands alone).
  bool InNormalState(quint32 window);
  // An unmapped window of the helper, listed by the next rebuild, for Barrier().
  quint32 MakeMarker();
  // Shows the marker through the program ("&Show Selected") and waits until the window manager
  // has taken it in. The manager takes the program's requests in order: after that it has carried
  // out whatever an earlier command asked for, so a check that something did not happen can be
  // made. Selects the marker's row.
  [[nodiscard]] bool Barrier(quint32 marker);

  XProbe probe_;
  std::unique_ptr<WindowHelper> helper_;
  ShownForm shown_;
  // The form shown_ holds while the fixture is started.
  TForm1* form_ = nullptr;

 private:
  Windows windows_;
  Shown wanted_;
};
