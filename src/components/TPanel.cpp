/*
 * Draws two nested bevels and blocks input to the widgets inside while the panel is switched off,
 * leaving their look unchanged. childEvent and Guard put the panel's event filter on descendants
 * as they are added; the filter then consults enabled_ at each event, so switching needs no
 * reinstalling. Focus is handled apart: ApplyFocusPolicies swaps the children's policies for
 * NoFocus and keeps the old ones in savedPolicies_ until the panel is switched on again.
 */
#include "components/TPanel.h"

#include <QChildEvent>
#include <QEvent>
#include <QPainter>

namespace {

// Shrinks rect by a pixel on each side after drawing, so the next bevel nests inside: 100x40 at
// (0,0) becomes 98x38 at (1,1). With bvNone it stays as it is.
void DrawBevel(QPainter& painter, QRect& rect, TPanel::TBevel bevel, const QPalette& palette) {
  if (bevel == TPanel::bvNone) {
    return;
  }
  const QColor light = palette.color(QPalette::Light);
  const QColor dark = palette.color(QPalette::Dark);
  const QColor topLeft = bevel == TPanel::bvRaised ? light : dark;
  const QColor bottomRight = bevel == TPanel::bvRaised ? dark : light;
  painter.setPen(topLeft);
  painter.drawLine(rect.topLeft(), rect.topRight());
  painter.drawLine(rect.topLeft(), rect.bottomLeft());
  painter.setPen(bottomRight);
  painter.drawLine(rect.bottomLeft(), rect.bottomRight());
  painter.drawLine(rect.topRight(), rect.bottomRight());
  rect.adjust(1, 1, -1, -1);
}

bool IsInputEvent(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TouchBegin:
      return true;
    default:
      return false;
  }
}

}  // namespace

TPanel::TPanel(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::NoFrame);
}

void TPanel::setBevelInner(TBevel bevel) {
  inner_ = bevel;
  update();
}

void TPanel::setBevelOuter(TBevel bevel) {
  outer_ = bevel;
  update();
}

void TPanel::setPanelEnabled(bool enabled) {
  if (enabled_ == enabled) {
    return;
  }
  enabled_ = enabled;
  ApplyFocusPolicies();
}

bool TPanel::Reacts(const QWidget* widget) {
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (const auto* panel = qobject_cast<const TPanel*>(w); panel != nullptr && !panel->enabled_) {
      return false;
    }
    // A dialog's parent chain goes on past its own window; panels out there do not hold back its
    // input.
    if (w->isWindow()) {
      break;
    }
  }
  return true;
}

void TPanel::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  QRect rect = this->rect();
  DrawBevel(painter, rect, outer_, palette());
  DrawBevel(painter, rect, inner_, palette());
}

void TPanel::showEvent(QShowEvent* event) {
  QFrame::showEvent(event);
  // Children made after the panel was switched off (as a form description does) are caught here.
  if (!enabled_) {
    ApplyFocusPolicies();
  }
}

void TPanel::childEvent(QChildEvent* event) {
  QFrame::childEvent(event);
  if (event->added() && event->child()->isWidgetType()) {
    Guard(static_cast<QWidget*>(event->child()));
  }
}

void TPanel::Guard(QWidget* widget) {
  widget->installEventFilter(this);
  // A widget may arrive with children already inside, whose ChildAdded events this panel did not
  // see.
  for (QWidget* child : widget->findChildren<QWidget*>()) {
    child->installEventFilter(this);
  }
}

bool TPanel::eventFilter(QObject* watched, QEvent* event) {
  if (!enabled_ && IsInputEvent(event->type())) {
    event->ignore();
    return true;
  }
  // A filter sees only the objects it is installed on, so grandchildren added later are guarded
  // from here.
  if (event->type() == QEvent::ChildAdded) {
    auto* added = static_cast<QChildEvent*>(event)->child();
    if (added->isWidgetType()) {
      Guard(static_cast<QWidget*>(added));
    }
  }
  return QFrame::eventFilter(watched, event);
}

void TPanel::ApplyFocusPolicies() {
  // While switched off the children must not take the focus, so Tab passes them by.
  const auto children = findChildren<QWidget*>();
  if (!enabled_) {
    for (QWidget* child : children) {
      if (child->hasFocus()) {
        child->clearFocus();
      }
      // showEvent may run this again while still off: emplace keeps the first saved policy, so
      // NoFocus does not replace the real one.
      if (savedPolicies_.emplace(child, child->focusPolicy()).second) {
        child->setFocusPolicy(Qt::NoFocus);
      }
    }
    return;
  }
  for (QWidget* child : children) {
    if (auto it = savedPolicies_.find(child); it != savedPolicies_.end()) {
      child->setFocusPolicy(it->second);
    }
  }
  savedPolicies_.clear();
}
