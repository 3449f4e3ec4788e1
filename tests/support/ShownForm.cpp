/*
 * Shows the form against a throwaway settings folder. Show does everything at once; a test that
 * needs a settings file first calls Prepare, writes the file and then calls ShowAgain, which keeps
 * the folder. An old form is destroyed before its folder is replaced or a new form is made.
 */
#include "ShownForm.h"

#include <QtTest>

#include "FormCommands.h"
#include "Wait.h"
#include "testhide/TForm1.h"

ShownForm::ShownForm() = default;

ShownForm::~ShownForm() {
  Close();
}

bool ShownForm::Show() {
  return Prepare() && MakeAndShow();
}

bool ShownForm::Prepare() {
  Close();
  config_ = std::make_unique<QTemporaryDir>();
  if (!config_->isValid()) {
    qWarning("no settings folder");
    return false;
  }
  // Must be set before the form is made; Close does not put the old value back.
  qputenv("XDG_CONFIG_HOME", config_->path().toLocal8Bit());
  return true;
}

bool ShownForm::ShowAgain() {
  // Destroyed first, so that its settings are written before the new form reads them.
  form_.reset();
  if (!config_) return Show();
  return MakeAndShow();
}

bool ShownForm::MakeAndShow() {
  form_ = std::make_unique<TForm1>();
  form_->show();
  const bool shown = QTest::qWaitForWindowExposed(form_.get(), DeadlineMs());
  if (!shown) qWarning("the form was not shown");
  return shown;
}

void ShownForm::Close() {
  form_.reset();
  config_.reset();
}

void ShownForm::CloseForm() {
  form_.reset();
}

QString ShownForm::ConfigPath() const {
  return config_ ? config_->path() : QString();
}

void ShownForm::Rebuild() {
  form_->RefreshButton->click();
}

int ShownForm::RowTitled(const QString& title) const {
  return FormCommands::RowTitled(*form_, title);
}

QStringList ShownForm::Column(int column) const {
  QStringList cells;
  for (int row = 0; row < form_->StringGrid1->RowCount(); ++row) {
    cells << form_->StringGrid1->Cells(column, row);
  }
  return cells;
}
