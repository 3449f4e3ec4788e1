#include "SwayTestDesktop.h"

#include <QtGlobal>

#include "ProtocolLog.h"
#include "SwayProbe.h"
#include "SystemTexts.h"
#include "Wait.h"
#include "WlWindowHelper.h"
#include "platform/WinApi.h"

namespace {

using Effect = TestDesktop::Effect;
using Box = TestDesktop::Box;

// sway's minimize is its scratchpad: Minimize and Close hide the window there (still listed).
// Move moves only a floating window, as the test session's windows are: it lands the frame,
// title bar included, exactly (a tiled window's error box is tested by the sway tests).
const TestDesktop::Table kSway{
    .listed = {{Effect::kActivated, Box::kNone, 0, std::nullopt},
               {Effect::kMinimized, Box::kNone, 0, std::nullopt},
               {Effect::kMinimized, Box::kNone, 0, std::nullopt},
               {Effect::kMoved, Box::kNone, 0, std::nullopt}},
    .closed = {{Effect::kNothing, Box::kNone, 0, ERROR_INVALID_WINDOW_HANDLE},
               {Effect::kNothing, Box::kNone, 0, ERROR_INVALID_WINDOW_HANDLE},
               {Effect::kNothing, Box::kClose, ERROR_INVALID_WINDOW_HANDLE,
                ERROR_INVALID_WINDOW_HANDLE},
               {Effect::kNothing, Box::kMove, 0, ERROR_INVALID_WINDOW_HANDLE}},
    // A popup menu opened there by a synthesized right click takes no synthesized click on Qt
    // 6.8's Wayland client: the popup's rows run where the test can give them.
    .popupMenu = false};

}  // namespace

SwayTestDesktop::SwayTestDesktop(const ProtocolLog& log) : log_(log) {}

SwayTestDesktop::~SwayTestDesktop() = default;

const TestDesktop::Table& SwayTestDesktop::Can() const {
  return kSway;
}

bool SwayTestDesktop::Start() {
  if (!SwayProbe::Reachable()) {
    qWarning("no sway answers on SWAYSOCK");
    return false;
  }
  helper_ = std::make_unique<WlWindowHelper>();
  if (!helper_->Started()) {
    qWarning("the helper client did not start: %s", helper_->LastAnswer().constData());
    return false;
  }
  return true;
}

void SwayTestDesktop::Stop() {
  helper_.reset();
  titles_.clear();
}

bool SwayTestDesktop::FormShown() {
  // Exposed comes with the first configure; the compositor lists the window once it is mapped.
  return WaitFor([] { return SwayProbe::View(SystemTexts::kFormCaption).has_value(); });
}

int SwayTestDesktop::Make(const QByteArray& title) {
  const int window = helper_->Create(title);
  if (window == 0) {
    qWarning("helper: %s", helper_->LastAnswer().constData());
    return 0;
  }
  const QString name = QString::fromUtf8(title);
  if (!WaitFor([&] { return SwayProbe::View(name).has_value(); })) {
    qWarning("sway did not show %s", title.constData());
    return 0;
  }
  titles_.insert(window, name);
  return window;
}

bool SwayTestDesktop::Close(int window) {
  const QString title = titles_.value(window);
  return helper_->Destroy(window) && WaitFor([&] { return !SwayProbe::View(title); });
}

bool SwayTestDesktop::Activate(int window) {
  return SwayProbe::Run(QStringLiteral("[title=\"^%1$\"] focus").arg(titles_.value(window)));
}

bool SwayTestDesktop::Active(int window) {
  return SwayProbe::Focused(titles_.value(window));
}

bool SwayTestDesktop::Minimized(int window) {
  return SwayProbe::InScratchpad(titles_.value(window));
}

std::optional<QRect> SwayTestDesktop::Frame(int window) {
  return SwayProbe::Frame(titles_.value(window));
}

bool SwayTestDesktop::RoundTrip() {
  return SwayProbe::Reachable() && helper_->Sync();
}

QString SwayTestDesktop::Owner() const {
  return QStringLiteral("quandrel-wlhelper");
}

std::optional<TestDesktop::CommandLine> SwayTestDesktop::CommandLineRun() const {
  return CommandLine{.environment = {}, .handlesPerRun = true};
}

qint64 SwayTestDesktop::Mark() const {
  return log_.Mark();
}

std::optional<QList<QByteArray>> SwayTestDesktop::WindowRequestsSince(qint64 mark) const {
  QList<QByteArray> names;
  for (const ProtocolLog::Message& message : log_.Since(mark)) {
    if (message.sent && message.interface == "zwlr_foreign_toplevel_handle_v1" &&
        message.name != "destroy") {
      names.append(message.name);
    }
  }
  return names;
}
