/*
 * Builds and runs the modal boxes: each public call picks a caption and icon, and one shared path
 * sets up the box and blocks until it is dismissed.
 */
#include "components/MessageBoxes.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include "components/CentredBox.h"

namespace {

void Configure(QMessageBox& box, const QString& caption, QMessageBox::Icon icon,
               const QString& text) {
  box.setObjectName(QStringLiteral("QuandrelMessageBox"));
  box.setWindowTitle(caption);
  box.setIcon(icon);
  box.setText(text);
  // Messages may contain characters such as "<"; plain text shows them literally instead of as
  // markup.
  box.setTextFormat(Qt::PlainText);
  QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // The label is Qt's internal one, found by its object name; if it is absent, the box keeps
    // Qt's own wrapping.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
      label->setWordWrap(true);
      label->setMaximumWidth(screen->geometry().width() / 2);
    }
  }
}

void Run(const QString& caption, QMessageBox::Icon icon, const QString& text) {
  CentredBox box;
  Configure(box, caption, icon, text);
  box.exec();
}

}  // namespace

void MessageBoxes::ShowMessage(const QString& text) {
  Run(QApplication::applicationName(), QMessageBox::NoIcon, text);
}

void MessageBoxes::ErrorBox(const QString& text) {
  Run(QStringLiteral("Error"), QMessageBox::Critical, text);
}

QString MessageBoxes::ExceptionText(const QString& message) {
  // The empty test must come first because back() needs a character. "Failed" becomes "Failed.",
  // while "Failed!" stays, as "!" (33) is below "." (46).
  if (!message.isEmpty() && message.back().unicode() > u'.') {
    return message + u'.';
  }
  return message;
}

void MessageBoxes::ShowException(const QString& message) {
  Run(QApplication::applicationName(), QMessageBox::Critical, ExceptionText(message));
}
