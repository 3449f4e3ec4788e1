#include "FormFixture.h"

#include <QtTest>

#include "Activate.h"
#include "Wait.h"

FormFixture::FormFixture(Windows windows, Shown shown) : windows_(windows), wanted_(shown) {}

FormFixture::~FormFixture() = default;

bool FormFixture::Start() {
  if (!shown_.Prepare()) return false;
  if (windows_ == Windows::Helper) {
    helper_ = std::make_unique<WindowHelper>();
    if (!helper_->Started()) {
      qWarning("the helper client did not start");
      return false;
    }
  }
  if (!shown_.ShowAgain()) return false;
  form_ = shown_.Form();
  return wanted_ != Shown::Active || Activate(form_);
}

void FormFixture::Stop() {
  form_ = nullptr;
  shown_.Close();
  helper_.reset();
}

void FormFixture::Rebuild() {
  shown_.Rebuild();
}

int FormFixture::RowOf(quint32 window) const {
  const QString id = QString::number(window);
  for (int row = 0; row < form_->StringGrid1->RowCount(); ++row) {
    if (form_->StringGrid1->Cells(1, row) == id) {
      return row;
    }
  }
  return -1;
}

bool FormFixture::Select(quint32 window) {
  const int row = RowOf(window);
  if (row < 0) {
    return false;
  }
  form_->StringGrid1->SetRow(row);
  // Read back, so that true means the grid really stands on that row.
  return form_->StringGrid1->Row() == row;
}

QStringList FormFixture::Handles() const {
  QStringList handles;
  for (int row = 0; row < form_->StringGrid1->RowCount(); ++row) {
    handles << form_->StringGrid1->Cells(1, row);
  }
  return handles;
}

quint32 FormFixture::MakeWindow(const QByteArray& title) {
  const quint32 window = helper_->CreateTitled(title);
  if (window == 0) {
    qWarning("helper: %s", helper_->LastAnswer().constData());
  }
  return window;
}

bool FormFixture::Managed(quint32 window) {
  return WaitFor([&] { return probe_.Managed(window); });
}

quint32 FormFixture::MakeMarker() {
  WindowHelper::Options options;
  options.netWmName = QByteArray("Marker");
  options.mapped = false;
  return helper_->Create(options);
}

bool FormFixture::Barrier(quint32 marker) {
  // The marker needs a rebuild after MakeMarker; without its row there is nothing to select and no
  // click is made.
  if (!Select(marker)) {
    qWarning("the marker %u is not listed", marker);
    return false;
  }
  QTest::mouseClick(form_->ShowButton, Qt::LeftButton);
  return Managed(marker);
}

bool FormFixture::InNormalState(quint32 window) {
  // A 0 from a failed creation answers false at once instead of waiting out the deadline.
  return window != 0 && WaitFor([&] { return probe_.WmState(window) == IcccmState::Normal; });
}
