#include "formstorage/NormalRectangle.h"

void NormalRectangle::Placed(const QRect& outer, bool spans) {
  normal_ = outer;
  plain_ = spans ? std::nullopt : std::optional<QRect>(outer);
}

void NormalRectangle::Observed(const QRect& outer, bool spans) {
  normal_ = outer;
  if (!spans) plain_ = outer;
}

void NormalRectangle::TakeBackMaximized(bool maximized,
                                        const std::function<bool(const QRect&)>& spans) {
  if (maximized && normal_ && plain_ && spans(*normal_)) normal_ = plain_;
}

void NormalRectangle::KeepPosition(const QPoint& topLeft) {
  if (normal_) normal_->moveTopLeft(topLeft);
}
