#pragma once
// The program's own texts that tests compare with, spelled here once, letter for letter as the
// program shows them (its typos included).

#include <QString>

namespace SystemTexts {

// The main form's caption.
inline const QString kFormCaption = QStringLiteral("Window Manager");
// The application's title: the caption of the simple message box and of the exception box.
inline const QString kApplicationTitle = QStringLiteral("Quandrel");
// The caption of the error box.
inline const QString kErrorCaption = QStringLiteral("Error");
// Close's message, the error code following it at once.
inline const QString kCloseMessage =
    QStringLiteral("There was a problem closeing the selected window. Error code : ");
// Move's message, in the error box.
inline const QString kMoveMessage =
    QStringLiteral("An error ocurred while trying to move the selected window");
// The popup menu's items.
inline const QString kShowItem = QStringLiteral("&Show Selected");
inline const QString kCloseItem = QStringLiteral("&Close Slected");

// Close's message for that error code.
inline QString CloseMessage(unsigned long code) {
  return kCloseMessage + QString::number(code);
}

}  // namespace SystemTexts
