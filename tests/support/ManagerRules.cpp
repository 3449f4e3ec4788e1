/*
 * Answers each question by looking up the window manager's name in a short list written into the
 * function. Nothing is cached: a call reads QUANDREL_WM again, so the functions may be called in
 * any order and follow a change of the variable. A manager that a list does not name gets false,
 * except in AnswersFrameExtentsOfUnmappedWindows, which lists the exception and turns the lookup
 * round.
 */
#include "ManagerRules.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace {

bool ManagerIsOneOf(const QList<QByteArray>& names) {
  // Set but empty counts as unset. The match is exact, so the variable must hold the bare
  // lower-case name: "KWin" or "/usr/bin/kwin" would match no list.
  const QByteArray manager =
      qEnvironmentVariableIsEmpty("QUANDREL_WM") ? QByteArray("openbox") : qgetenv("QUANDREL_WM");
  return names.contains(manager);
}

}  // namespace

bool ManagerRules::KeepsNewWindowsWhollyOnScreen() {
  return ManagerIsOneOf({"metacity", "marco", "mutter", "kwin"});
}

bool ManagerRules::KeepsMovedWindowsWhollyOnScreen() {
  return ManagerIsOneOf({"metacity", "marco", "mutter"});
}

bool ManagerRules::AnswersFrameExtentsOfUnmappedWindows() {
  return !ManagerIsOneOf({"fluxbox"});
}

bool ManagerRules::SeesMonitorsThroughRandrOnly() {
  return ManagerIsOneOf({"xfwm4", "metacity", "marco", "mutter", "kwin"});
}

bool ManagerRules::KnowsOnlyMonitorsWithAnOutput() {
  return ManagerIsOneOf({"xfwm4"});
}

bool ManagerRules::KeepsNewWindowsOnOneMonitor() {
  return ManagerIsOneOf({"metacity", "marco"});
}

bool ManagerRules::ReservesPanelRoom() {
  return ManagerIsOneOf({"icewm", "fluxbox"});
}

bool ManagerRules::KeepsMinimizedWindowsMapped() {
  return ManagerIsOneOf({"mutter"});
}

bool ManagerRules::MaximizesNearlyFullWindows() {
  return ManagerIsOneOf({"mutter"});
}

bool ManagerRules::HoldsNewWindowsAtTheOrigin() {
  return ManagerIsOneOf({"kwin"});
}

bool ManagerRules::RaisesOnlyTheFocusedWindow() {
  return ManagerIsOneOf({"fluxbox"});
}

bool ManagerRules::IconifiesAgainstItsAllowedActions() {
  return ManagerIsOneOf({"fluxbox", "xfwm4", "marco", "metacity"});
}

bool ManagerRules::MovesWindowsOffARemovedMonitor() {
  return ManagerIsOneOf({"openbox"});
}

bool ManagerRules::TakesNoPanelRoomOnALargeScreenOfMonitors() {
  return ManagerIsOneOf({"icewm"});
}
