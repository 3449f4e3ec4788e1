#pragma once

#include <QString>

// The program's three modal boxes. Each is centred on the screen, has one "OK" button that Enter
// and Esc press, and holds up the program until dismissed. Their object name is
// "QuandrelMessageBox" so that they can be found.
class MessageBoxes {
 public:
  // Caption: the application's title; no icon; the text wrapped at half the screen's width.
  static void ShowMessage(const QString& text);
  // Caption "Error", the error icon.
  static void ErrorBox(const QString& text);
  // Caption: the application's title, the error icon; a full stop is appended when the
  // message's last character has a code above that of ".".
  static void ShowException(const QString& message);
  static QString ExceptionText(const QString& message);
};
