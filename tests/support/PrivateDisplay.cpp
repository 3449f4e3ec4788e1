#include "PrivateDisplay.h"

#include "ChildProcess.h"
#include "Wait.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <string_view>

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct Free {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, Free>;

constexpr int kStartTimeoutMs = 30000;
// How long a server or window manager has to end on SIGTERM before it is killed.
constexpr int kStopTimeoutMs = 3000;

// Starts a program with the given arguments and extra environment; the child keeps only the
// descriptor keepFd (besides the standard ones), whose number the arguments may name, and gets
// deathSignal when the test process ends.
pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& extra,
            int keepFd, int deathSignal) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) {
    argv.push_back(const_cast<char*>(a.c_str()));
  }
  argv.push_back(nullptr);
  // The environment is made before the fork: the child only calls what is safe after one.
  std::vector<char*> envp;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    const bool replaced = std::any_of(extra.begin(), extra.end(), [&](const std::string& x) {
      return entry.substr(0, entry.find('=') + 1) == x.substr(0, x.find('=') + 1);
    });
    if (!replaced) {
      envp.push_back(*e);
    }
  }
  for (const std::string& e : extra) {
    envp.push_back(const_cast<char*>(e.c_str()));
  }
  envp.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    DieWithParent(parent, deathSignal);
    const int devNull = open("/dev/null", O_RDWR);
    if (devNull >= 0) {
      dup2(devNull, STDIN_FILENO);
      dup2(devNull, STDOUT_FILENO);
      dup2(devNull, STDERR_FILENO);
    }
    for (int fd = 3; fd < 1024; ++fd) {
      if (fd != keepFd) {
        close(fd);
      }
    }
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

// Asks the process to end, and kills it when it has not within a few seconds: a server that
// hangs on its way out must not hang the test with it. Either way the process is reaped.
void Stop(pid_t& pid) {
  if (pid <= 0) {
    return;
  }
  kill(pid, SIGTERM);
  // Polled without handling the test's events: a destructor should not run the test's code.
  const QDeadlineTimer deadline(ScaledMs(kStopTimeoutMs));
  bool ended = waitpid(pid, nullptr, WNOHANG) != 0;
  while (!ended && !deadline.hasExpired()) {
    QThread::msleep(5);
    ended = waitpid(pid, nullptr, WNOHANG) != 0;
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  pid = -1;
}

}  // namespace

PrivateDisplay::PrivateDisplay(QSize size, int dotsPerInch) {
  Start(size, dotsPerInch);
}

PrivateDisplay::~PrivateDisplay() {
  if (connection_ != nullptr) {
    xcb_disconnect(connection_);
  }
  Stop(openbox_);
  Stop(xvfb_);
}

void PrivateDisplay::KillServer() {
  if (xvfb_ > 0) {
    kill(xvfb_, SIGKILL);
    waitpid(xvfb_, nullptr, 0);
    xvfb_ = -1;
  }
}

void PrivateDisplay::Start(QSize size, int dotsPerInch) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    error_ = QStringLiteral("no pipe");
    return;
  }
  const std::string screen =
      std::to_string(size.width()) + "x" + std::to_string(size.height()) + "x24";
  xvfb_ = Spawn({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", screen,
                 "-nolisten", "tcp"},
                // SIGTERM lets the server remove its lock file and socket on the way out.
                {}, pipeFds[1], SIGTERM);
  close(pipeFds[1]);
  std::string number;
  pollfd fd{pipeFds[0], POLLIN, 0};
  const QDeadlineTimer deadline(ScaledMs(kStartTimeoutMs));
  while (!deadline.hasExpired() && number.find('\n') == std::string::npos) {
    if (poll(&fd, 1, static_cast<int>(deadline.remainingTime())) <= 0) {
      break;
    }
    char buffer[32];
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n <= 0) {
      break;
    }
    number.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipeFds[0]);
  if (number.find('\n') == std::string::npos) {
    error_ = QStringLiteral("Xvfb gave no display number");
    return;
  }
  number.erase(number.find('\n'));
  name_ = QStringLiteral(":") + QString::fromStdString(number);
  if (!Connect()) {
    error_ = QStringLiteral("cannot connect to ") + name_;
    return;
  }
  const std::string config = std::string(QUANDREL_SOURCE_DIR) + "/tests/support/openbox-rc.xml";
  openbox_ =
      Spawn({"openbox", "--config-file", config}, {"DISPLAY=" + name_.toStdString()}, -1, SIGKILL);
  // The window manager is ready once it has announced itself on the root window.
  const QDeadlineTimer wmDeadline(ScaledMs(kStartTimeoutMs));
  while (!wmDeadline.hasExpired()) {
    const auto check = Property32(root_, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, 1);
    if (!check.empty() && !Property32(root_, "_NET_WORKAREA", XCB_ATOM_CARDINAL).empty()) {
      // Set once the window manager is up: openbox clears the resources as it starts.
      if (dotsPerInch > 0) {
        const std::string resources = "Xft.dpi:\t" + std::to_string(dotsPerInch) + "\n";
        Reply<xcb_generic_error_t> error(xcb_request_check(
            connection_, xcb_change_property_checked(connection_, XCB_PROP_MODE_REPLACE, root_,
                                                     Atom("RESOURCE_MANAGER"), XCB_ATOM_STRING, 8,
                                                     static_cast<std::uint32_t>(resources.size()),
                                                     resources.data())));
        if (error) {
          error_ = QStringLiteral("cannot set the resources");
          return;
        }
      }
      ready_ = true;
      return;
    }
    if (waitpid(openbox_, nullptr, WNOHANG) == openbox_) {
      openbox_ = -1;
      break;
    }
    QThread::msleep(5);
  }
  error_ = QStringLiteral("openbox did not start on ") + name_;
}

bool PrivateDisplay::Connect() {
  int screenNumber = 0;
  connection_ = xcb_connect(name_.toLocal8Bit().constData(), &screenNumber);
  if (xcb_connection_has_error(connection_) != 0) {
    return false;
  }
  auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
  for (int i = 0; screens.rem > 0; ++i, xcb_screen_next(&screens)) {
    if (i == screenNumber) {
      root_ = screens.data->root;
    }
  }
  return root_ != 0;
}

quint32 PrivateDisplay::Atom(const char* name) {
  Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection_,
      xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
      nullptr));
  return reply ? reply->atom : quint32{XCB_ATOM_NONE};
}

std::vector<quint32> PrivateDisplay::Property32(quint32 window, const char* name, quint32 type,
                                                int maxItems) {
  Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(connection_,
                             xcb_get_property(connection_, 0, window, Atom(name), type, 0,
                                              static_cast<std::uint32_t>(maxItems)),
                             nullptr));
  if (!reply || reply->format != 32) {
    return {};
  }
  const auto* values = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
  return std::vector<quint32>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

QByteArray PrivateDisplay::Title(quint32 window) {
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection_,
      xcb_get_property(connection_, 0, window, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), 0, 256),
      nullptr));
  if (!reply) {
    return {};
  }
  return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                    xcb_get_property_value_length(reply.get()));
}

std::vector<quint32> PrivateDisplay::ClientsTitled(const QByteArray& title) {
  std::vector<quint32> found;
  for (quint32 window : Property32(root_, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW)) {
    if (Title(window) == title) {
      found.push_back(window);
    }
  }
  return found;
}

int PrivateDisplay::WmState(quint32 window) {
  const quint32 atom = Atom("WM_STATE");
  const auto values = Property32(window, "WM_STATE", atom, 2);
  return values.empty() ? -1 : static_cast<int>(values[0]);
}

bool PrivateDisplay::Maximized(quint32 window) {
  const auto states = Property32(window, "_NET_WM_STATE", XCB_ATOM_ATOM);
  const quint32 vertical = Atom("_NET_WM_STATE_MAXIMIZED_VERT");
  const quint32 horizontal = Atom("_NET_WM_STATE_MAXIMIZED_HORZ");
  bool v = false;
  bool h = false;
  for (quint32 s : states) {
    v = v || s == vertical;
    h = h || s == horizontal;
  }
  return v && h;
}

std::optional<QRect> PrivateDisplay::ClientRect(quint32 window) {
  Reply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
  Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
      connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr));
  if (!geometry || !origin) {
    return std::nullopt;
  }
  return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

std::optional<QRect> PrivateDisplay::OuterRect(quint32 window) {
  const auto client = ClientRect(window);
  if (!client) {
    return std::nullopt;
  }
  const auto e = Property32(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, 4);
  if (e.size() < 4) {
    return client;
  }
  const auto l = static_cast<int>(e[0]);
  const auto r = static_cast<int>(e[1]);
  const auto t = static_cast<int>(e[2]);
  const auto b = static_cast<int>(e[3]);
  return client->adjusted(-l, -t, r, b);
}

bool PrivateDisplay::SendToRoot(quint32 window, const char* type,
                                const std::vector<quint32>& data) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = Atom(type);
  for (std::size_t i = 0; i < data.size() && i < 5; ++i) {
    message.data.data32[i] = data[i];
  }
  Reply<xcb_generic_error_t> error(xcb_request_check(
      connection_, xcb_send_event_checked(
                       connection_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message))));
  return !error;
}

bool PrivateDisplay::RequestClose(quint32 window) {
  return SendToRoot(window, "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, 2});
}

bool PrivateDisplay::RequestMaximized(quint32 window, bool maximized) {
  return SendToRoot(window, "_NET_WM_STATE",
                    {maximized ? 1u : 0u, Atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                     Atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 2});
}

bool PrivateDisplay::RequestIconic(quint32 window) {
  return SendToRoot(window, "WM_CHANGE_STATE", {3});
}

bool PrivateDisplay::RequestOuterRect(quint32 window, const QRect& outer) {
  const auto e = Property32(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, 4);
  const int horizontal = e.size() == 4 ? static_cast<int>(e[0] + e[1]) : 0;
  const int vertical = e.size() == 4 ? static_cast<int>(e[2] + e[3]) : 0;
  // Gravity NorthWest (1); x, y, width and height given (bits 8 to 11); source: a pager (2).
  const quint32 flags = 1u | (0xFu << 8) | (2u << 12);
  return SendToRoot(window, "_NET_MOVERESIZE_WINDOW",
                    {flags, static_cast<quint32>(outer.x()), static_cast<quint32>(outer.y()),
                     static_cast<quint32>(outer.width() - horizontal),
                     static_cast<quint32>(outer.height() - vertical)});
}

int PrivateDisplay::Xdotool(const QStringList& arguments) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), name_);
  process.setProcessEnvironment(environment);
  TieToTest(process);
  process.start(QStringLiteral("xdotool"), arguments);
  if (!process.waitForFinished(ScaledMs(30000))) {
    process.kill();
    process.waitForFinished();
    return -1;
  }
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
