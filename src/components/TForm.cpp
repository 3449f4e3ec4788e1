#include "components/TForm.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <algorithm>

#include "components/TComponent.h"
#include "components/TPanel.h"

namespace {

// Forms are designed at this many pixels per inch.
constexpr int kDesignedPixelsPerInch = 96;

// The designed font where it exists, else the first face of the same text height that does. It
// is asked for by the name of a face that exists rather than through a substitution: the toolkit
// tries a substitute first even for scripts it cannot shape (Tamil, Khmer, ...), with a warning
// each time its font cache is renewed, while its fallback lists hold only faces that can.
QString FormFamily() {
  const QString families[] = {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                              QStringLiteral("DejaVu Sans")};
  for (const QString& family : families) {
    if (QFontDatabase::hasFamily(family)) {
      return family;
    }
  }
  return families[0];
}

QChar AcceleratorOf(const QString& caption) {
  const qsizetype amp = caption.indexOf(u'&');
  return amp >= 0 && amp + 1 < caption.size() ? caption.at(amp + 1).toUpper() : QChar();
}

}  // namespace

TForm::TForm(QWidget* parent) : QWidget(parent) {}

void TForm::FormLoaded() {
  for (QObject* child : findChildren<QObject*>()) {
    if (auto* component = dynamic_cast<TComponent*>(child)) {
      component->Loaded();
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

void TForm::UseDesignedFont(int designedPixels) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double pixelsPerInch =
      screen != nullptr ? screen->logicalDotsPerInch() : kDesignedPixelsPerInch;
  QFont font(FormFamily());
  font.setPixelSize(std::max(1, qRound(designedPixels * pixelsPerInch / kDesignedPixelsPerInch)));
  setFont(font);

  // The designed text height belongs to the designed font at its designed size; a substitute
  // font may be a pixel higher or lower even then, which is no reason to move anything. Only a
  // screen that makes the same font come out higher or lower scales the controls.
  QFont designed = font;
  designed.setPixelSize(designedPixels);
  const int designedHeight = QFontMetrics(designed).height();
  const int textHeight = QFontMetrics(font).height();
  if (textHeight == designedHeight || textHeight <= 0 || designedHeight <= 0) {
    return;
  }
  scale_ = static_cast<double>(textHeight) / designedHeight;
  auto scaled = [this](const QRect& r) {
    return QRect(Scaled(r.x()), Scaled(r.y()), Scaled(r.width()), Scaled(r.height()));
  };
  for (QWidget* child : findChildren<QWidget*>()) {
    if (!child->isWindow()) {
      child->setGeometry(scaled(child->geometry()));
    }
  }
  resize(Scaled(width()), Scaled(height()));
}

int TForm::Scaled(int designed) const {
  return qRound(designed * scale_);
}

int TForm::ToScreen(int designed) const {
  return qRound(designed * scale_ * devicePixelRatioF());
}

QRect TForm::ToScreen(const QRect& designed) const {
  return QRect(ToScreen(designed.x()), ToScreen(designed.y()), ToScreen(designed.width()),
               ToScreen(designed.height()));
}

void TForm::AlignTop(QWidget* control, int designedHeight) {
  alignedTop_.emplace_back(control, designedHeight);
}

void TForm::AlignClient(QWidget* control) {
  client_ = control;
}

void TForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOut();
}

void TForm::LayOut() {
  int top = 0;
  for (const auto& [control, designedHeight] : alignedTop_) {
    const int height = Scaled(designedHeight);
    control->setGeometry(0, top, width(), height);
    top += height;
  }
  if (client_ != nullptr) {
    client_->setGeometry(0, top, width(), std::max(0, height() - top));
  }
}

void TForm::TakeAccelerators(std::initializer_list<QWidget*> plainLetterControls) {
  for (QWidget* control : plainLetterControls) {
    control->installEventFilter(this);
  }
  for (QPushButton* button : findChildren<QPushButton*>()) {
    button->installEventFilter(this);
  }
}

bool TForm::PressAccelerator(QChar letter) {
  for (QPushButton* button : findChildren<QPushButton*>()) {
    if (AcceleratorOf(button->text()) == letter.toUpper() && button->isVisible() &&
        button->isEnabled() && TPanel::Reacts(button)) {
      button->click();
      return true;
    }
  }
  return false;
}

bool TForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Shortcut) {
    auto* button = qobject_cast<QPushButton*>(watched);
    if (button != nullptr) {
      if (TPanel::Reacts(button) && button->isEnabled()) {
        button->click();
      }
      return true;
    }
  }
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const auto modifiers = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    const QString text = key->text();
    if (modifiers == Qt::NoModifier && text.size() == 1 && text.at(0).isLetter() &&
        PressAccelerator(text.at(0))) {
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}
