// A client of the X session that holds a log-off for the tests: it joins the session manager
// that SESSION_MANAGER names and answers every save at once, except the one of a shutdown. For
// that it writes "asked" on standard output and waits for a line on standard input: "ok" lets the
// log-off go ahead, "cancel" calls it off as a user would in a client's dialog. It writes
// "cancelled" when the manager then tells its clients the log-off was called off, and ends when
// told to die or when its standard input ends.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <poll.h>
#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Session {
  SmcConn connection = nullptr;
  bool holding = false;
  bool cancel = false;
  bool ended = false;
};

void Say(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
}

void Interact(SmcConn connection, SmPointer data) {
  auto* session = static_cast<Session*>(data);
  SmcInteractDone(connection, session->cancel ? True : False);
  SmcSaveYourselfDone(connection, True);
}

void SaveYourself(SmcConn connection, SmPointer data, int /*saveType*/, Bool shutdown,
                  int /*interactStyle*/, Bool /*fast*/) {
  auto* session = static_cast<Session*>(data);
  if (!shutdown) {
    SmcSaveYourselfDone(connection, True);
    return;
  }
  session->holding = true;
  Say("asked");
}

void Die(SmcConn /*connection*/, SmPointer data) {
  static_cast<Session*>(data)->ended = true;
}

void SaveComplete(SmcConn /*connection*/, SmPointer /*data*/) {}

void ShutdownCancelled(SmcConn /*connection*/, SmPointer /*data*/) {
  Say("cancelled");
}

// Takes the answer to a held log-off; false when standard input has ended.
bool Answer(Session& session) {
  std::array<char, 64> line{};
  if (std::fgets(line.data(), static_cast<int>(line.size()), stdin) == nullptr) {
    return false;
  }
  if (!session.holding) {
    return true;
  }
  session.holding = false;
  session.cancel = std::strncmp(line.data(), "cancel", 6) == 0;
  if (!session.cancel) {
    SmcSaveYourselfDone(session.connection, True);
    return true;
  }
  // Calling a log-off off is a client's right while it interacts with the user.
  if (SmcInteractRequest(session.connection, SmDialogNormal, Interact, &session) == 0) {
    Say("no interaction");
    SmcSaveYourselfDone(session.connection, True);
  }
  return true;
}

}  // namespace

int main() {
  Session session;
  SmcCallbacks callbacks{};
  callbacks.save_yourself.callback = SaveYourself;
  callbacks.save_yourself.client_data = &session;
  callbacks.die.callback = Die;
  callbacks.die.client_data = &session;
  callbacks.save_complete.callback = SaveComplete;
  callbacks.save_complete.client_data = &session;
  callbacks.shutdown_cancelled.callback = ShutdownCancelled;
  callbacks.shutdown_cancelled.client_data = &session;
  std::array<char, 256> error{};
  char* id = nullptr;
  session.connection =
      SmcOpenConnection(nullptr, nullptr, SmProtoMajor, SmProtoMinor,
                        SmcSaveYourselfProcMask | SmcDieProcMask | SmcSaveCompleteProcMask |
                            SmcShutdownCancelledProcMask,
                        &callbacks, nullptr, &id, static_cast<int>(error.size()), error.data());
  if (session.connection == nullptr) {
    std::fprintf(stderr, "cannot join the session: %s\n", error.data());
    return 1;
  }
  std::free(id);
  IceConn ice = SmcGetIceConnection(session.connection);
  // The manager restarts nothing of this client: it is the tests' and goes with them.
  std::string program = "quandrel-smhold";
  SmPropValue value{static_cast<int>(program.size()), program.data()};
  SmProp name{const_cast<char*>(SmProgram), const_cast<char*>(SmARRAY8), 1, &value};
  const passwd* account = getpwuid(getuid());
  std::string login = account != nullptr ? account->pw_name : std::to_string(getuid());
  SmPropValue loginValue{static_cast<int>(login.size()), login.data()};
  SmProp user{const_cast<char*>(SmUserID), const_cast<char*>(SmARRAY8), 1, &loginValue};
  std::array<char, 1> never{SmRestartNever};
  SmPropValue hintValue{1, never.data()};
  SmProp hint{const_cast<char*>(SmRestartStyleHint), const_cast<char*>(SmCARD8), 1, &hintValue};
  SmPropValue commandValue{static_cast<int>(program.size()), program.data()};
  SmProp restart{const_cast<char*>(SmRestartCommand), const_cast<char*>(SmLISTofARRAY8), 1,
                 &commandValue};
  SmProp clone{const_cast<char*>(SmCloneCommand), const_cast<char*>(SmLISTofARRAY8), 1,
               &commandValue};
  std::array<SmProp*, 5> properties{&name, &user, &hint, &restart, &clone};
  SmcSetProperties(session.connection, static_cast<int>(properties.size()), properties.data());
  Say("joined");
  while (!session.ended) {
    std::array<pollfd, 2> fds{pollfd{IceConnectionNumber(ice), POLLIN, 0},
                              pollfd{STDIN_FILENO, POLLIN, 0}};
    if (poll(fds.data(), fds.size(), -1) < 0) {
      continue;
    }
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0 &&
        IceProcessMessages(ice, nullptr, nullptr) == IceProcessMessagesIOError) {
      break;
    }
    if ((fds[1].revents & (POLLIN | POLLHUP)) != 0 && !Answer(session)) {
      break;
    }
  }
  SmcCloseConnection(session.connection, 0, nullptr);
  return 0;
}
