#include "components/FontCacheBound.h"

#include <QElapsedTimer>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QStringView>
#include <QTimer>

#include "platform/FontFile.h"

FontCacheBound::FontCacheBound(QObject* parent, std::size_t characters)
    : QObject(parent), limit_(characters) {}

QFont FontCacheBound::Detached(const QFont& base) {
  QFont font = base;
  // A setter detaches the copy from the font it shares its data with.
  if (base.pixelSize() > 0) {
    font.setPixelSize(base.pixelSize());
  } else {
    font.setPointSizeF(base.pointSizeF());
  }
  return font;
}

void FontCacheBound::Note(const QString& text) {
  for (const uint code : QStringView(text).toUcs4()) {
    // ASCII is in every face the form uses; anything else may send the toolkit to its fallbacks.
    if (code >= 0x80 && seen_.size() <= limit_) seen_.insert(code);
  }
}

void FontCacheBound::RenewIfDue() {
  if (scheduled_ || seen_.size() <= limit_) return;
  scheduled_ = true;
  // Not while a paint holds the fonts: from the event loop, after the paint has ended.
  QTimer::singleShot(0, this, [this] { Renew(); });
}

void FontCacheBound::Renew() {
  QElapsedTimer timer;
  timer.start();
  scheduled_ = false;
  seen_.clear();
  // The toolkit renews its font caches whenever its font database changes; adding and removing
  // a font the system already has changes nothing else.
  const QString family = QFontInfo(QGuiApplication::font()).family();
  const std::string file = FontFile::ForFamily(family.toStdString());
  if (file.empty()) return;
  const int id = QFontDatabase::addApplicationFont(QString::fromStdString(file));
  if (id < 0) return;
  QFontDatabase::removeApplicationFont(id);
  ++renewals_;
  emit Renewed();
  renewalMs_ += static_cast<double>(timer.nsecsElapsed()) / 1e6;
}
