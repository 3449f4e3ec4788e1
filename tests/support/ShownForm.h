#pragma once
// The main form as a test shows it, on any desktop or on none: a fresh settings folder as
// XDG_CONFIG_HOME, the form made and shown, and the grid read by rows. The form goes before the
// folder, since its destruction still writes its settings.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class TForm1;

class ShownForm {
 public:
  ShownForm();
  ~ShownForm();
  ShownForm(const ShownForm&) = delete;
  ShownForm& operator=(const ShownForm&) = delete;

  // A fresh folder, then the form shown and exposed; false, with a warning that says which step
  // failed, when one did.
  [[nodiscard]] bool Show();
  // A fresh folder alone, for a settings file written before the form is shown.
  [[nodiscard]] bool Prepare();
  // Makes the form again on the same folder (a fresh one when there is none), reading what is
  // there; as Show.
  [[nodiscard]] bool ShowAgain();
  // The form goes (writing its settings), then the folder.
  void Close();
  // The form alone goes, writing its settings into the folder, which stays.
  void CloseForm();

  TForm1* Form() const { return form_.get(); }
  // The settings folder; empty before Show.
  QString ConfigPath() const;

  // "Get &Windows", clicked from code.
  void Rebuild();
  // The row whose title column holds the text; -1 when none does.
  int RowTitled(const QString& title) const;
  // One column of the grid, top to bottom.
  QStringList Column(int column) const;

 private:
  bool MakeAndShow();

  std::unique_ptr<QTemporaryDir> config_;
  std::unique_ptr<TForm1> form_;
};
