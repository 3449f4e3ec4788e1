#include "RandrMonitors.h"

#include <xcb/randr.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include "ChildProcess.h"
#include "Wait.h"
#include "XClient.h"
#include "platform/x11/XReply.h"

namespace {

// The monitors' physical size: 96 dots per inch, as Xvfb reports its screen.
int Millimetres(int pixels) {
  return pixels * 254 / 960;
}

// The name of the screen's first output; empty without one.
QString FirstOutput(XClient& x) {
  xcb_connection_t* c = x.Get();
  const XReply resources(xcb_randr_get_screen_resources_current_reply, c,
                         xcb_randr_get_screen_resources_current(c, x.Root()));
  if (!resources || xcb_randr_get_screen_resources_current_outputs_length(resources.get()) < 1) {
    return {};
  }
  const XReply output(
      xcb_randr_get_output_info_reply, c,
      xcb_randr_get_output_info(c, *xcb_randr_get_screen_resources_current_outputs(resources.get()),
                                resources->config_timestamp));
  if (!output) {
    return {};
  }
  return QString::fromLatin1(
      reinterpret_cast<const char*>(xcb_randr_get_output_info_name(output.get())),
      xcb_randr_get_output_info_name_length(output.get()));
}

std::vector<QRect> Current(XClient& x) {
  xcb_connection_t* c = x.Get();
  const XReply reply(xcb_randr_get_monitors_reply, c, xcb_randr_get_monitors(c, x.Root(), 1));
  std::vector<QRect> found;
  if (!reply) {
    return found;
  }
  for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem > 0;
       xcb_randr_monitor_info_next(&it)) {
    found.emplace_back(it.data->x, it.data->y, it.data->width, it.data->height);
  }
  return found;
}

// Runs xrandr on the display; answers its exit code (-1 when it did not run).
int Xrandr(const QString& display, const QStringList& arguments) {
  return RunOnDisplay(QStringLiteral("xrandr"), display, arguments);
}

}  // namespace

QString SetRandrMonitors(XClient& x, const QString& display, const std::vector<QRect>& monitors) {
  // An output belongs to one monitor at most: the last monitor takes Xvfb's one output over, and
  // the server's own monitor for it goes. Some managers (xfwm4) know only a monitor that owns an
  // output: a test shows them the monitor it restores onto by listing that one last. The
  // libxcb-randr of Debian 12 sends a SetMonitor request with an unset part, so xrandr's Xlib
  // makes the requests.
  const QString output = FirstOutput(x);
  if (output.isEmpty()) {
    return QStringLiteral("the display has no RandR output");
  }
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const QRect& m = monitors[i];
    const QString geometry = QStringLiteral("%1/%2x%3/%4+%5+%6")
                                 .arg(m.width())
                                 .arg(Millimetres(m.width()))
                                 .arg(m.height())
                                 .arg(Millimetres(m.height()))
                                 .arg(m.x())
                                 .arg(m.y());
    const QString name =
        (i == 0 ? QStringLiteral("*") : QString()) + QStringLiteral("monitor-%1").arg(i + 1);
    if (Xrandr(display, {QStringLiteral("--setmonitor"), name, geometry,
                         i + 1 == monitors.size() ? output : QStringLiteral("none")}) != 0) {
      return QStringLiteral("xrandr --setmonitor %1 %2 failed").arg(name, geometry);
    }
  }
  const std::vector<QRect> current = Current(x);
  if (current != monitors) {
    QStringList told;
    for (const QRect& m : current) {
      told << QStringLiteral("%1x%2+%3+%4").arg(m.width()).arg(m.height()).arg(m.x()).arg(m.y());
    }
    return QStringLiteral("RandR tells the monitors ") + told.join(QLatin1Char(' '));
  }
  return {};
}
