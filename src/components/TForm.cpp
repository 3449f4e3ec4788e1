#include "components/TForm.h"

#include <QCloseEvent>
#include <QMetaObject>

TForm::TForm(QWidget* parent) : QWidget(parent) {}

void TForm::FormLoaded() {
  for (QObject* component : findChildren<QObject*>()) {
    if (component->metaObject()->indexOfMethod("Loaded()") >= 0) {
      QMetaObject::invokeMethod(component, "Loaded", Qt::DirectConnection);
    }
  }
}

TForm::~TForm() {
  emit Destroying(this);
}

void TForm::setVisible(bool visible) {
  if (visible && !shown_) {
    shown_ = true;
    emit BeforeFirstShow(this);
  }
  QWidget::setVisible(visible);
}

void TForm::closeEvent(QCloseEvent* event) {
  bool canClose = true;
  emit CloseQuery(this, canClose);
  if (canClose) {
    event->accept();
  } else {
    event->ignore();
  }
}
