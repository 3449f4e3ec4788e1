#include "DesktopGone.h"

#include <QFile>
#include <QtTest>

namespace {

const QByteArray kSettings = "[Window Position]\nXpos_Text=41\nYPos_Text=42\n";

QString SettingsPath(const QTemporaryDir& config) {
  return config.path() + QStringLiteral("/Quandrel.ini");
}

}  // namespace

DesktopGone::DesktopGone() {
  QFile file(SettingsPath(config_));
  ready_ = config_.isValid() && file.open(QIODevice::WriteOnly) &&
           file.write(kSettings) == kSettings.size();
}

void DesktopGone::Check(int exitCode, const QByteArray& said, const QByteArray& broke,
                        const QString& ending) const {
  QVERIFY2(exitCode == 1, qPrintable(QStringLiteral("ended with %1, saying:\n%2")
                                         .arg(ending.isEmpty() ? QString::number(exitCode) : ending,
                                              QString::fromLocal8Bit(said))));
  QVERIFY2(said.contains(broke), said.constData());
  QVERIFY2(!said.contains("Sanitizer") && !said.contains("runtime error"), said.constData());
  QFile file(SettingsPath(config_));
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.readAll(), kSettings);
}
