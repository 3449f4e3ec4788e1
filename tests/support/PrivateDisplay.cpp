/*
 * Runs a private X server, with a window manager if asked, and lets a test look at windows and
 * send requests as a pager would. Start brings things up in a fixed order: server, connection,
 * monitors, manager, resources; ready_ is set only when all of it worked, otherwise error_ says
 * what failed. The process ids live in xvfb_, host_ and wm_, where a value of 0 or less means
 * nothing to stop. The queries and requests all go through the one connection x_, so they need a
 * Start that got at least that far. A request only asks the manager, so a test has to wait for its
 * effect.
 */
#include "PrivateDisplay.h"

#include "ChildProcess.h"
#include "RandrMonitors.h"
#include "Wait.h"
#include "WindowManagerReady.h"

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
#include <string>

#include "platform/x11/XReply.h"

namespace {

constexpr int kStartTimeoutMs = 30000;
// How long a server or window manager has to end on SIGTERM before it is killed.
constexpr int kStopTimeoutMs = 3000;

// Starts a program with the given arguments and extra environment; the child keeps only the
// descriptor keepFd (besides the standard ones), whose number the arguments may name, and gets
// deathSignal when the test process ends.
pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& extra,
            int keepFd, int deathSignal) {
  // The pointers lead into the strings of arguments, which must stay unchanged until the child has
  // called exec.
  std::vector<char*> argv;
  for (const std::string& a : arguments) {
    argv.push_back(const_cast<char*>(a.c_str()));
  }
  argv.push_back(nullptr);
  // The environment is made before the fork: the child only calls what is safe after one.
  std::vector<char*> envp;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    // Compares the names up to and including "=", so "DISPLAY=:5" replaces "DISPLAY=:0" but leaves
    // "DISPLAY_X=1" alone. With both entries in the list, the program might read the old one.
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
    // Without this the program would inherit the test's open files and connections and hold them
    // open after the test closed them.
    for (int fd = 3; fd < 1024; ++fd) {
      if (fd != keepFd) {
        close(fd);
      }
    }
    execvpe(argv[0], argv.data(), envp.data());
    // Reached only if exec failed. _exit leaves out the exit handlers and buffered output that the
    // child copied from the test.
    _exit(127);
  }
  return pid;
}

// Asks the process to end, and kills it when it has not within a few seconds: a server that
// hangs on its way out must not hang the test with it. Either way the process is reaped.
void Stop(pid_t& pid) {
  // Also covers a failed fork, whose -1 would make kill signal every process the test may reach.
  if (pid <= 0) {
    return;
  }
  kill(pid, SIGTERM);
  // Polled without handling the test's events: a destructor should not run the test's code.
  const QDeadlineTimer deadline(ScaledMs(kStopTimeoutMs));
  // Anything but 0 means done: the pid when the child has just been reaped, -1 when there is no
  // such child left to wait for.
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

PrivateDisplay::PrivateDisplay(QSize size, int dotsPerInch, const std::vector<QRect>& heads,
                               Heads kind, Manager manager) {
  Start(size, dotsPerInch, heads, kind, manager);
}

// Clients end before what they are connected to: first the test's own connection, then the
// manager, then the server. The host comes last, as Xephyr is itself a client of that Xvfb.
PrivateDisplay::~PrivateDisplay() {
  x_.reset();
  Stop(wm_);
  Stop(xvfb_);
  Stop(host_);
}

// Kills the server the test talks to, which is Xephyr when the heads come from Xinerama; the host
// below it keeps running. Resetting the pid keeps the destructor from signalling a number the
// system may have given to another process.
void PrivateDisplay::KillServer() {
  if (xvfb_ > 0) {
    kill(xvfb_, SIGKILL);
    waitpid(xvfb_, nullptr, 0);
    xvfb_ = -1;
  }
}

// Lets the server pick a free display and report it: with -displayfd it writes the number and a
// newline to the pipe, so "5\n" becomes ":5". The option goes right behind the program's name. An
// empty result means failure, but pid may be set even then, so the caller's destructor still stops
// the process.
QString PrivateDisplay::StartServer(std::vector<std::string> arguments,
                                    const std::string& hostDisplay, pid_t* pid) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    return {};
  }
  arguments.insert(arguments.begin() + 1, {"-displayfd", std::to_string(pipeFds[1])});
  std::vector<std::string> environment;
  if (!hostDisplay.empty()) {
    environment.push_back("DISPLAY=" + hostDisplay);
  }
  // SIGTERM lets the server remove its lock file and socket on the way out.
  *pid = Spawn(arguments, environment, pipeFds[1], SIGTERM);
  // The test's copy of the write end has to go, or read would never report the end of the pipe
  // when the server dies early.
  close(pipeFds[1]);
  std::string number;
  pollfd fd{pipeFds[0], POLLIN, 0};
  const QDeadlineTimer deadline(ScaledMs(kStartTimeoutMs));
  // The number may arrive in pieces, so reading goes on until the newline; "1" alone could be the
  // start of "12". A timeout, an error or a closed pipe ends the loop without one.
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
    return {};
  }
  number.erase(number.find('\n'));
  return QStringLiteral(":") + QString::fromStdString(number);
}

void PrivateDisplay::Start(QSize size, int dotsPerInch, const std::vector<QRect>& heads, Heads kind,
                           Manager manager) {
  const std::string screen =
      std::to_string(size.width()) + "x" + std::to_string(size.height()) + "x24";
  const std::vector<std::string> xvfb{"Xvfb", "-screen", "0", screen, "-nolisten", "tcp"};
  // With RandR heads a single Xvfb is enough, as the monitors are cut out of its screen later.
  if (heads.empty() || kind == Heads::Randr) {
    name_ = StartServer(xvfb, {}, &xvfb_);
  } else {
    // Xvfb's own Xinerama puts every screen at the origin; Xephyr places its screens side by side
    // in one window on the Xvfb below it.
    const QString host = StartServer(xvfb, {}, &host_);
    if (host.isEmpty()) {
      error_ = QStringLiteral("Xvfb gave no display number");
      return;
    }
    std::vector<std::string> xephyr{"Xephyr", "+xinerama", "-nolisten", "tcp"};
    // A head at 1280,0 of 1024 x 768 becomes "-screen 1024x768+1280+0".
    for (const QRect& head : heads) {
      xephyr.insert(
          xephyr.end(),
          {"-screen", std::to_string(head.width()) + "x" + std::to_string(head.height()) + "+" +
                          std::to_string(head.x()) + "+" + std::to_string(head.y())});
    }
    // Xephyr's pid goes into xvfb_, the slot for the server under test, whichever program that is.
    name_ = StartServer(xephyr, host.toStdString(), &xvfb_);
  }
  if (name_.isEmpty()) {
    error_ = QStringLiteral("the X server gave no display number");
    return;
  }
  x_ = std::make_unique<XClient>(name_.toLocal8Bit().constData());
  if (!x_->Connected()) {
    error_ = QStringLiteral("cannot connect to ") + name_;
    return;
  }
  // Done before the manager starts, so that it finds the monitors in place from the beginning.
  if (!heads.empty() && kind == Heads::Randr) {
    const QString failed = SetRandrMonitors(*x_, name_, heads);
    if (!failed.isEmpty()) {
      error_ = failed + QStringLiteral(" on ") + name_;
      return;
    }
  }
  if (manager == Manager::Started && !StartManager()) return;
  // Set once the window manager is up: openbox clears the resources as it starts.
  if (dotsPerInch > 0) {
    // For 120 dots per inch the property holds "Xft.dpi:\t120\n"; replacing it drops whatever
    // resources were there.
    const std::string resources = "Xft.dpi:\t" + std::to_string(dotsPerInch) + "\n";
    // The checked request waits for the server's verdict, so the property is in place before
    // ready_ is set.
    const XOwned<xcb_generic_error_t> error(xcb_request_check(
        x_->Get(), xcb_change_property_checked(x_->Get(), XCB_PROP_MODE_REPLACE, x_->Root(),
                                               x_->Atom("RESOURCE_MANAGER"), XCB_ATOM_STRING, 8,
                                               static_cast<std::uint32_t>(resources.size()),
                                               resources.data())));
    if (error) {
      error_ = QStringLiteral("cannot set the resources");
      return;
    }
  }
  ready_ = true;
}

// Passes no descriptor on (-1) and has the manager killed outright when the test ends. The wait
// uses x_, so the connection must exist first.
bool PrivateDisplay::StartManager() {
  wm_ = Spawn({std::string(QUANDREL_SOURCE_DIR) + "/scripts/wm"},
              {"DISPLAY=" + name_.toStdString()}, -1, SIGKILL);
  QString notReady;
  if (!WaitForWindowManager(*x_, ScaledMs(kStartTimeoutMs), &notReady)) {
    error_ = notReady + QStringLiteral(" on ") + name_;
    return false;
  }
  return true;
}

// Only the manager is replaced; the server, its windows and the test's connection stay. Stop has
// reaped the old one by then, so two managers never compete for the display.
bool PrivateDisplay::RestartManager() {
  Stop(wm_);
  return StartManager();
}

QByteArray PrivateDisplay::Title(quint32 window) {
  return x_->Bytes(window, "_NET_WM_NAME", x_->Atom("UTF8_STRING"), 256);
}

// Looks only at the windows the manager lists on the root, so one it does not manage is not found.
// Titles must match byte for byte, and several windows may share one.
std::vector<quint32> PrivateDisplay::ClientsTitled(const QByteArray& title) {
  std::vector<quint32> found;
  for (quint32 window : x_->Values32(x_->Root(), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW)) {
    if (Title(window) == title) {
      found.push_back(window);
    }
  }
  return found;
}

std::optional<IcccmState> PrivateDisplay::WmState(quint32 window) {
  return x_->WmState(window);
}

// A window maximized in one direction only does not count.
bool PrivateDisplay::Maximized(quint32 window) {
  const auto states = x_->Values32(window, "_NET_WM_STATE", XCB_ATOM_ATOM);
  const quint32 vertical = x_->Atom("_NET_WM_STATE_MAXIMIZED_VERT");
  const quint32 horizontal = x_->Atom("_NET_WM_STATE_MAXIMIZED_HORZ");
  bool v = false;
  bool h = false;
  for (quint32 s : states) {
    v = v || s == vertical;
    h = h || s == horizontal;
  }
  return v && h;
}

std::optional<QRect> PrivateDisplay::ClientRect(quint32 window) {
  return x_->RootGeometry(window);
}

// The property holds four numbers for each desktop, and the first desktop's are used. When the
// manager has not set it, the whole root window is the work area.
QRect PrivateDisplay::WorkArea() {
  const auto area = x_->Values32(x_->Root(), "_NET_WORKAREA", XCB_ATOM_CARDINAL);
  if (area.size() < 4) {
    return x_->RootGeometry(x_->Root()).value_or(QRect());
  }
  return QRect(static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]),
               static_cast<int>(area[3]));
}

bool PrivateDisplay::Framed(quint32 window) {
  return x_->Extents(window).has_value();
}

// A client of 400 x 300 at 105,130 with extents of 5 left, right and bottom and 30 on top gives
// 410 x 335 at 100,100. Without extents the client's own rectangle is the answer, so use Framed to
// tell the two cases apart.
std::optional<QRect> PrivateDisplay::OuterRect(quint32 window) {
  const auto client = ClientRect(window);
  if (!client) {
    return std::nullopt;
  }
  const std::optional<FrameExtents> e = x_->Extents(window);
  if (!e) {
    return client;
  }
  return client->adjusted(-e->left, -e->top, e->right, e->bottom);
}

// The 2 names a pager as the source, so the manager takes this as the user's wish.
bool PrivateDisplay::RequestClose(quint32 window) {
  return x_->SendToRoot(window, "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, 2, 0, 0, 0});
}

bool PrivateDisplay::RequestActive(quint32 window) {
  return x_->RequestActive(window);
}

bool PrivateDisplay::Active(quint32 window) {
  return x_->Active(window);
}

bool PrivateDisplay::HoldsInputFocus(quint32 window) {
  return x_->HoldsInputFocus(window);
}

// The action is 1 to add and 0 to remove. Both directions travel in one message, so the manager
// can change them in a single step; the 2 is again the pager as source.
bool PrivateDisplay::RequestMaximized(quint32 window, bool maximized) {
  return x_->SendToRoot(window, "_NET_WM_STATE",
                        {maximized ? 1u : 0u, x_->Atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                         x_->Atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 2, 0});
}

bool PrivateDisplay::RequestIconic(quint32 window) {
  return x_->SendToRoot(window, "WM_CHANGE_STATE",
                        {static_cast<quint32>(IcccmState::Iconic), 0, 0, 0, 0});
}

// The message carries the client's size but, under NorthWest gravity, the frame's corner. With the
// extents 5, 5, 30 and 5, an outer 410 x 335 at 100,100 is sent as 400 x 300 at 100,100. Without
// extents nothing is taken off, so ask once the window is framed. Negative positions survive the
// cast as their 32-bit pattern.
bool PrivateDisplay::RequestOuterRect(quint32 window, const QRect& outer) {
  const FrameExtents e = x_->Extents(window).value_or(FrameExtents{});
  const int horizontal = e.left + e.right;
  const int vertical = e.top + e.bottom;
  // Gravity NorthWest (1); x, y, width and height given (bits 8 to 11); source: a pager (2).
  const quint32 flags = 1u | (0xFu << 8) | (2u << 12);
  return x_->SendToRoot(window, "_NET_MOVERESIZE_WINDOW",
                        {flags, static_cast<quint32>(outer.x()), static_cast<quint32>(outer.y()),
                         static_cast<quint32>(outer.width() - horizontal),
                         static_cast<quint32>(outer.height() - vertical)});
}

int PrivateDisplay::Xdotool(const QStringList& arguments) {
  return RunOnDisplay(QStringLiteral("xdotool"), name_, arguments);
}
