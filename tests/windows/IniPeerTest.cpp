// The program's settings text rules against Windows' own private-profile functions (Wine's
// GetPrivateProfileStringA and WritePrivateProfileStringA) as a peer: each reads what the other
// wrote, and both read a hand-made file alike.
#include <QTemporaryDir>
#include <QtTest>
#include <array>

#include "formstorage/TIniFile.h"
#include "platform/WinApi.h"

// Holds TIniFile to the behaviour of the Windows profile functions, in both directions and through
// real files. In the reading tests the peer's answer is the expected value, so a rule such as
// quote stripping is not spelled out here; the writing tests compare with the value that was
// written. Where a test has a _data method, QTest runs that first and then the test once per row.
// The files lie in dir_, which lives as long as the test object, so a file stays from row to row
// until a test truncates or removes it.
class IniPeerTest : public QObject {
  Q_OBJECT

 private slots:
  void readsAsThePeerReads_data();
  void readsAsThePeerReads();
  void eachReadsWhatTheOtherWrote_data();
  void eachReadsWhatTheOtherWrote();
  void aSaveRemovesWhatKilledSavesLeft();
  void utf16FileAsThePeerKeepsIt_data();
  void utf16FileAsThePeerKeepsIt();

 private:
  // Answers "<default>" for a key the peer does not find, the same marker the tests give TIniFile,
  // so a missing key compares equal on both sides.
  QString PeerRead(const QString& path, const QString& section, const QString& key);
  // Through the peer's wide function, which reads a UTF-16 file's characters as they are.
  QString PeerReadW(const QString& path, const QString& section, const QString& key);
  QTemporaryDir dir_;
};

QString IniPeerTest::PeerRead(const QString& path, const QString& section, const QString& key) {
  std::array<char, 2048> buffer{};
  // A full path is needed, since the peer looks for a bare file name in the Windows directory. The
  // temporary byte arrays live to the end of the whole call, so their pointers hold until it
  // returns.
  GetPrivateProfileStringA(section.toUtf8().constData(), key.toUtf8().constData(), "<default>",
                           buffer.data(), static_cast<DWORD>(buffer.size()),
                           QDir::toNativeSeparators(path).toUtf8().constData());
  return QString::fromUtf8(buffer.data());
}

// wchar_t has 16 bits on Windows, as QString's units have, so the strings go over by a cast,
// without conversion.
QString IniPeerTest::PeerReadW(const QString& path, const QString& section, const QString& key) {
  std::array<wchar_t, 2048> buffer{};
  GetPrivateProfileStringW(
      reinterpret_cast<const wchar_t*>(section.utf16()),
      reinterpret_cast<const wchar_t*>(key.utf16()), L"<default>", buffer.data(),
      static_cast<DWORD>(buffer.size()),
      reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()));
  return QString::fromWCharArray(buffer.data());
}

void IniPeerTest::readsAsThePeerReads_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QString>("section");
  QTest::addColumn<QString>("key");
  QTest::newRow("plain") << QByteArray("[S]\nk=v\n") << "S"
                         << "k";
  QTest::newRow("CR LF lines") << QByteArray("[S]\r\na=1\r\nk=two words\r\n") << "S"
                               << "k";
  QTest::newRow("blanks around the value") << QByteArray("[S]\nk=   v w  \n") << "S"
                                           << "k";
  QTest::newRow("blanks around the key") << QByteArray("[S]\n  k  =v\n") << "S"
                                         << "k";
  // Windows strips one matching pair of quotes around a value, so TIniFile must give the text
  // without them.
  QTest::newRow("double quotes") << QByteArray("[S]\nk=\"quoted value\"\n") << "S"
                                 << "k";
  QTest::newRow("single quotes") << QByteArray("[S]\nk='quoted'\n") << "S"
                                 << "k";
  QTest::newRow("letter case of section and key")
      << QByteArray("[Window Position]\nShowCmd=3\n") << "window position"
      << "SHOWCMD";
  QTest::newRow("an equals sign in the value") << QByteArray("[S]\nk=a=b\n") << "S"
                                               << "k";
  QTest::newRow("empty value") << QByteArray("[S]\nk=\nj=1\n") << "S"
                               << "k";
  QTest::newRow("missing key") << QByteArray("[S]\nj=1\n") << "S"
                               << "k";
  QTest::newRow("missing section") << QByteArray("[T]\nk=1\n") << "S"
                                   << "k";
  // A reader that let the later section win would give 3 where the first section holds 1.
  QTest::newRow("the first of two sections of one name")
      << QByteArray("[S]\nk=1\n[T]\nk=2\n[S]\nk=3\n") << "S"
      << "k";
  // Left unskipped, the three mark bytes would stand before the bracket and hide the heading, so
  // the key would read as missing.
  QTest::newRow("the UTF-8 byte-order mark before the first section")
      << QByteArray("\xEF\xBB\xBF[S]\r\nk=v\r\n") << "S"
      << "k";
}

void IniPeerTest::readsAsThePeerReads() {
  QFETCH(QByteArray, text);
  QFETCH(QString, section);
  QFETCH(QString, key);
  const QString path = dir_.filePath(QStringLiteral("peer.ini"));
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text);
  file.close();
  const TIniFile ini(QDir::toNativeSeparators(path));
  QCOMPARE(ini.ReadString(section, key, QStringLiteral("<default>")), PeerRead(path, section, key));
}

void IniPeerTest::eachReadsWhatTheOtherWrote_data() {
  QTest::addColumn<QString>("value");
  QTest::newRow("number") << "1280";
  QTest::newRow("rectangle") << "50,60,750,460";
  QTest::newRow("words") << "Owner Application";
  QTest::newRow("UTF-8") << QString::fromUtf8("Fen\xc3\xaatre \xe2\x80\x94 titre");
}

void IniPeerTest::eachReadsWhatTheOtherWrote() {
  QFETCH(QString, value);
  const QString ours = dir_.filePath(QStringLiteral("ours.ini"));
  const QString theirs = dir_.filePath(QStringLiteral("theirs.ini"));
  // Both files are left over from the row before; without them each writer also has to create its
  // file.
  QFile::remove(ours);
  QFile::remove(theirs);
  {
    TIniFile ini(QDir::toNativeSeparators(ours));
    ini.WriteString(QStringLiteral("Window Position"), QStringLiteral("Before"), "x");
    ini.WriteString(QStringLiteral("Window Position"), QStringLiteral("Value"), value);
    ini.UpdateFile();
  }
  QCOMPARE(PeerRead(ours, QStringLiteral("Window Position"), QStringLiteral("Value")), value);
  QVERIFY(WritePrivateProfileStringA("Window Position", "Before", "x",
                                     QDir::toNativeSeparators(theirs).toUtf8().constData()));
  QVERIFY(WritePrivateProfileStringA("Window Position", "Value", value.toUtf8().constData(),
                                     QDir::toNativeSeparators(theirs).toUtf8().constData()));
  const TIniFile ini(QDir::toNativeSeparators(theirs));
  // The default is empty and no row's value is, so a key that was not found fails the comparison.
  QCOMPARE(ini.ReadString(QStringLiteral("Window Position"), QStringLiteral("Value"), {}), value);
}

// Lays two partial files beside left.ini, which does not exist yet, and holds one of them open.
// The save must delete the free one and pass over the held one without failing itself.
void IniPeerTest::aSaveRemovesWhatKilledSavesLeft() {
  const QString path = dir_.filePath(QStringLiteral("left.ini"));
  const QString leftover = path + QStringLiteral(".part-4242");
  const QString another = path + QStringLiteral(".part-77");
  for (const QString& name : {leftover, another}) {
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Window Position]\r\nhalf");
  }
  // One that another copy of the program is writing now: open without sharing.
  const HANDLE writing =
      CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(another).utf16()),
                  GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  QVERIFY(writing != INVALID_HANDLE_VALUE);
  {
    TIniFile ini(QDir::toNativeSeparators(path));
    ini.WriteString(QStringLiteral("Window Position"), QStringLiteral("Value"), "1");
    ini.UpdateFile();
  }
  QVERIFY(!QFile::exists(leftover));
  // A share mode of 0 makes Windows refuse to delete this file as long as the handle is open.
  QVERIFY(QFile::exists(another));
  CloseHandle(writing);
  // The exact list also shows that the save left no partial file of its own.
  QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("left.ini*")}, QDir::Files),
           QStringList({QStringLiteral("left.ini"), QStringLiteral("left.ini.part-77")}));
}

void IniPeerTest::utf16FileAsThePeerKeepsIt_data() {
  QTest::addColumn<bool>("bigEndian");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("section");
  QTest::addColumn<QString>("key");
  const QString text = QString::fromUtf8(
      "[Window Position]\r\nShowCmd=3\r\n  Xpos_Text =  'Z\xc3\xbcrich'  \r\n\r\n[Other]\r\n"
      "k=\xe2\x82\xac\r\n");
  for (const bool bigEndian : {false, true}) {
    const char* order = bigEndian ? "BE" : "LE";
    QTest::addRow("%s, a number", order) << bigEndian << text << "Window Position"
                                         << "ShowCmd";
    // Section and key are asked in another letter case than the file has, and the value has blanks
    // outside its quotes.
    QTest::addRow("%s, blanks, quotes, beyond ASCII", order)
        << bigEndian << text << "window position"
        << "XPOS_TEXT";
    QTest::addRow("%s, second section", order) << bigEndian << text << "Other"
                                               << "k";
    QTest::addRow("%s, missing key", order) << bigEndian << text << "Other"
                                            << "missing";
  }
}

// A UTF-16 file with its byte-order mark, as Windows' own profile functions read and write it:
// both read it alike, each reads what the other wrote into it, and it stays UTF-16 in its byte
// order.
void IniPeerTest::utf16FileAsThePeerKeepsIt() {
  QFETCH(bool, bigEndian);
  QFETCH(QString, text);
  QFETCH(QString, section);
  QFETCH(QString, key);
  const QByteArray mark = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
  const QString path = dir_.filePath(QStringLiteral("unicode.ini"));
  {
    QByteArray bytes = mark;
    // Written out unit by unit, whatever the machine's own byte order: the euro sign, U+20AC,
    // becomes 20 AC in big-endian order and AC 20 in little-endian.
    for (const QChar c : text) {
      const char high = static_cast<char>(c.unicode() >> 8);
      const char low = static_cast<char>(c.unicode() & 0xFF);
      bytes += bigEndian ? high : low;
      bytes += bigEndian ? low : high;
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
  }
  // Opens the file anew at each call, so it sees the bytes on disk after the latest write.
  const auto startsWithMark = [&] {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(2) == mark;
  };
  {
    const TIniFile ini(QDir::toNativeSeparators(path));
    QCOMPARE(ini.ReadString(section, key, QStringLiteral("<default>")),
             PeerReadW(path, section, key));
  }
  // The last character lies beyond 16 bits and takes a surrogate pair, D834 DD1E, so the save must
  // keep both units in order.
  const QString ours = QString::fromUtf8("Fen\xc3\xaatre \xe2\x80\x94 \xf0\x9d\x84\x9e");
  {
    TIniFile ini(QDir::toNativeSeparators(path));
    ini.WriteString(section, QStringLiteral("Ours"), ours);
    ini.UpdateFile();
  }
  QVERIFY(startsWithMark());
  QCOMPARE(PeerReadW(path, section, QStringLiteral("Ours")), ours);
  const QString theirs = QString::fromUtf8("\xc3\xa9t\xc3\xa9 \xe2\x82\xac");
  // The peer now writes into the file TIniFile saved, so it must still take it for UTF-16 in the
  // same byte order.
  QVERIFY(WritePrivateProfileStringW(
      reinterpret_cast<const wchar_t*>(section.utf16()), L"Theirs",
      reinterpret_cast<const wchar_t*>(theirs.utf16()),
      reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16())));
  QVERIFY(startsWithMark());
  // A new object, made after the peer's write, so that it reads the file as the peer left it.
  const TIniFile ini(QDir::toNativeSeparators(path));
  QCOMPARE(ini.ReadString(section, QStringLiteral("Theirs"), {}), theirs);
  QCOMPARE(ini.ReadString(section, QStringLiteral("Ours"), {}), ours);
  // The value asked at the start must have come through both writes, and a missing key must still
  // be missing.
  QCOMPARE(ini.ReadString(section, key, QStringLiteral("<default>")),
           PeerReadW(path, section, key));
}

QTEST_GUILESS_MAIN(IniPeerTest)
#include "IniPeerTest.moc"
