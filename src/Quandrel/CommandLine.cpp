/*
 * Turns the program's arguments into either an answer to print with an exit status, or the values
 * the window's start needs. The constructor does all the reading: the desktop request is taken out
 * of the arguments first, then a Qt parser reads what remains, and the first failure is kept as
 * the error text and ends the reading. Nothing is printed until Answer() turns that stored state
 * into output. The help text is built from the same option table as the parser, so the two cannot
 * disagree.
 */
#include "Quandrel/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <cstdio>
#include <memory>

namespace {

constexpr char kProgram[] = "Quandrel";

// Qt's own options, as QGuiApplication, QApplication and the xcb platform take them from the
// command line: known here so that they are not refused, hidden from --help.
const char* const kToolkitValueOptions[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "display", "geometry",
    "style",       "stylesheet",         "qmljsdebugger", "name",    "visual"};
// These take no value, so the argument after one is read on its own: in "-sync foo", foo is
// refused as unexpected.
const char* const kToolkitFlagOptions[] = {"reverse", "widgetcount", "sync", "nograb", "dograb"};

struct Options {
  QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                          QStringLiteral("Show this help and exit.")};
  QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                             QStringLiteral("Show the program's version and exit.")};
  // Read by DesktopRequest before the parser sees the arguments; here for --help alone.
  QCommandLineOption list{QStringLiteral("list"),
                          QStringLiteral("Print every top-level window, one line each, and exit: "
                                         "handle, owner, process id, outer rectangle, state, "
                                         "title, tab-separated after a header line.")};
  QCommandLineOption json{QStringLiteral("json"),
                          QStringLiteral("With --list: print one JSON array instead.")};
  QCommandLineOption show{QStringLiteral("show"),
                          QStringLiteral("Show the window as Show Selected does, and exit."),
                          QStringLiteral("ID")};
  QCommandLineOption minimize{QStringLiteral("minimize"),
                              QStringLiteral("Minimize the window, and exit."),
                              QStringLiteral("ID")};
  QCommandLineOption close{
      QStringLiteral("close"),
      QStringLiteral("Close the window as Close Selected does (it is minimized), and exit."),
      QStringLiteral("ID")};
  // An option can name only one value here, so X and Y appear in the description alone.
  QCommandLineOption move{QStringLiteral("move"),
                          QStringLiteral("Move the window's frame to X Y, its size kept, and "
                                         "exit: --move ID X Y."),
                          QStringLiteral("ID")};
  // Declared without a value name because the ID may be left out, which the parser cannot express;
  // the description tells of it.
  QCommandLineOption rescue{QStringLiteral("rescue"),
                            QStringLiteral("Move every window whose frame lies wholly off the "
                                           "monitors back onto the nearest one (only window ID "
                                           "when given: --rescue ID), print each one moved, "
                                           "and exit.")};
};

// Appended after the parser's own help text; the leading empty line sets it off from the option
// list. Status 2 must stay in step with Answer().
constexpr char kExitStatuses[] =
    "\n"
    "The window requests (--list, --show, --minimize, --close, --move, --rescue) open no window\n"
    "and leave Quandrel.ini alone. ID is a handle as --list prints it (or 0x and hexadecimal).\n"
    "Exit status: 0 done, 2 wrong arguments, 3 the window does not exist, 4 the desktop does\n"
    "not offer the request or refused it (the reason on standard error), 5 no desktop to talk\n"
    "to.\n";

// The parser with the program's options and the toolkit's; Qt's single-dash words (-platform)
// are read as the toolkit reads them, one option each.
std::unique_ptr<QCommandLineParser> Parser(const Options& options) {
  auto parser = std::make_unique<QCommandLineParser>();
  // By default Qt would split -platform into the short options p, l, a and so on. The price is
  // that -hv is one unknown word, not -h and -v.
  parser->setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser->setApplicationDescription(
      QStringLiteral("Lists every top-level window of the desktop and shows, minimizes or moves "
                     "the selected one.\nThe placement of its own window is kept in "
                     "Quandrel.ini in $XDG_CONFIG_HOME (default ~/.config).\nThe toolkit's "
                     "options (-platform, -display, -style, ...) are also accepted."));
  parser->addOption(options.help);
  parser->addOption(options.version);
  for (const QCommandLineOption* option :
       {&options.list, &options.json, &options.show, &options.minimize, &options.close,
        &options.move, &options.rescue}) {
    parser->addOption(*option);
  }
  for (const char* name : kToolkitValueOptions) {
    // The value name is what makes the parser take the next argument along: without it, xcb in
    // "-platform xcb" would be left over and refused as unexpected.
    QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser->addOption(option);
  }
  for (const char* name : kToolkitFlagOptions) {
    QCommandLineOption option(QString::fromLatin1(name), QString());
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser->addOption(option);
  }
  return parser;
}

void Write(FILE* stream, const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
  std::fflush(stream);
}

}  // namespace

CommandLine::CommandLine(const QStringList& given) {
  QStringList arguments = given;
  // Must come before the parser, which knows --move with one value only: given "--move 5 10 20" it
  // would refuse 10 as an unexpected argument.
  request_ = DesktopRequest::Take(arguments);
  if (!request_.Error().isEmpty()) {
    error_ = request_.Error();
    return;
  }
  const Options options;
  const std::unique_ptr<QCommandLineParser> parser = Parser(options);
  // parse() only reports a failure, where process() would print and end the program itself,
  // leaving Answer() no say in the exit status.
  if (!parser->parse(arguments)) {
    error_ = parser->errorText();
    return;
  }
  if (const QStringList extra = parser->positionalArguments(); !extra.isEmpty()) {
    error_ = QStringLiteral("Unexpected argument '%1'.").arg(extra.first());
    return;
  }
  help_ = parser->isSet(options.help);
  version_ = parser->isSet(options.version);
  // Asked by name, as the toolkit's options have no member in Options. When an option is repeated
  // the last value counts.
  platform_ = parser->value(QStringLiteral("platform"));
  display_ = parser->value(QStringLiteral("display"));
}

// The order decides when several apply: an error goes before --help, and --help before --version,
// so both together print only the help.
std::optional<int> CommandLine::Answer() const {
  if (!error_.isEmpty()) {
    // Both texts are filled in by one arg() call, so a "%1" typed by the user inside the error
    // text is not replaced in turn.
    Write(stderr, QStringLiteral("%1: %2 Try '%1 --help'.\n").arg(QLatin1String(kProgram), error_));
    return 2;
  }
  if (help_) {
    Write(stdout, HelpText());
    return 0;
  }
  if (version_) {
    Write(stdout, VersionText());
    return 0;
  }
  return std::nullopt;
}

QString CommandLine::HelpText() {
  const Options options;
  // The parser names the program by the application object, which does not exist yet.
  QString text = Parser(options)->helpText();
  // Drops the parser's usage line up to and including its newline. Were there no newline, indexOf
  // gives -1, the count becomes 0 and the text stays whole.
  text.remove(0, text.indexOf(u'\n') + 1);
  return QStringLiteral("Usage: %1 [options]\n").arg(QLatin1String(kProgram)) + text +
         QLatin1String(kExitStatuses);
}

QString CommandLine::VersionText() {
  return QStringLiteral("%1 %2\n").arg(QLatin1String(kProgram), QStringLiteral(QUANDREL_VERSION));
}
