// The main form's stored properties across a restart within the test: the form is destroyed
// (the save of "E&xit") and made anew (the restore at its first show), on the test's display.
#include <sys/stat.h>

#include <QFile>
#include <QtTest>
#include <memory>

#include "ModalBoxCatcher.h"
#include "ShownForm.h"
#include "SystemTexts.h"
#include "Wait.h"
#include "components/HeaderControl.h"
#include "components/HeaderSection.h"
#include "components/HeaderSections.h"
#include "components/TApplication.h"
#include "formstorage/TFormStorage.h"
#include "testhide/TForm1.h"

namespace {

// A settings file that holds the form's designed values, with section widths 318, 100 and 150.
// Edited() derives the hand-edited files from it, and the refused save must leave it unchanged.
const char kDesignedFile[] =
    "[Window Position]\n"
    "Flags=0\n"
    "ShowCmd=1\n"
    "HeaderControl1_Left=0\n"
    "Sections.Count=3\n"
    "Xpos_Text=0\n"
    "YPos_Text=0\n"
    "\n"
    "[Window Position.HeaderControl1_Sections]\n"
    "Item0_Alignment=taCenter\nItem0_MinWidth=0\nItem0_MaxWidth=10000\n"
    "Item0_Text=Window Title\nItem0_Width=318\n"
    "Item1_Alignment=taCenter\nItem1_MinWidth=0\nItem1_MaxWidth=10000\n"
    "Item1_Text=Window Handle\nItem1_Width=100\n"
    "Item2_Alignment=taCenter\nItem2_MinWidth=0\nItem2_MaxWidth=10000\n"
    "Item2_Text=Owner Application\nItem2_Width=150\n";

// Lists as many widths as the header has sections at the moment, which may be none.
QList<int> HeaderWidths(TForm1& form) {
  QList<int> widths;
  HeaderSections* sections = form.HeaderControl1->Sections();
  for (int i = 0; i < sections->Count(); ++i) {
    widths.append(sections->Items(i)->Width());
  }
  return widths;
}

// The grid keeps its columns when the header loses sections, so this list can be longer than
// HeaderWidths().
QList<int> GridWidths(TForm1& form) {
  QList<int> widths;
  for (int i = 0; i < form.StringGrid1->ColCount(); ++i) {
    widths.append(form.StringGrid1->ColWidths(i));
  }
  return widths;
}

// The file with each "key=value" of edits replacing the line of its key, or added to the main
// section when there is none.
QByteArray Edited(const QStringList& edits) {
  // The text ends in a newline, so the list ends in an empty line; joining the lines again
  // restores that newline.
  QStringList lines = QString::fromUtf8(kDesignedFile).split(u'\n');
  for (const QString& edit : edits) {
    // The key keeps its "=", so that it cannot match a longer key with the same beginning. Each
    // edit must contain one: without it the key would be empty and match every line.
    const QString key = edit.left(edit.indexOf(u'=') + 1);
    bool replaced = false;
    for (QString& line : lines) {
      if (line.startsWith(key)) {
        line = edit;
        replaced = true;
      }
    }
    if (!replaced) {
      // Index 1 is right after the "[Window Position]" heading, which puts the new line in the
      // main section.
      lines.insert(1, edit);
    }
  }
  return lines.join(u'\n').toUtf8();
}

}  // namespace

class FormStorageTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void headerSectionDraggedTo400SurvivesARestart();
  void fieldTextsAcrossASaveAndARestore_data();
  void fieldTextsAcrossASaveAndARestore();
  void handEditedFile_data();
  void handEditedFile();
  void unusableCountKeepsTheDesignedSections();
  void entriesResolveWithoutRegardToCase();
  void refusedSaveShowsTheExceptionBoxAtCloseAndAgainAtDestruction();

 private:
  // The form made and shown, its settings read; false when it did not come up.
  [[nodiscard]] bool Start();
  void End() { shown_.CloseForm(); }
  QByteArray FileContent() const;
  [[nodiscard]] bool WriteFile(const QByteArray& content) const;
  QString IniPath() const { return shown_.ConfigPath() + QStringLiteral("/Quandrel.ini"); }

  ShownForm shown_;
};

void FormStorageTest::init() {
  QVERIFY(shown_.Prepare());
}

void FormStorageTest::cleanup() {
  shown_.Close();
}

bool FormStorageTest::Start() {
  if (!shown_.ShowAgain()) return false;
  if (!shown_.Form()->FormStorage1->ReadMark()) {
    qWarning("the form's settings were not read");
    return false;
  }
  return true;
}

QByteArray FormStorageTest::FileContent() const {
  QFile file(IniPath());
  // A file that cannot be opened gives an empty array, on which a search for an expected line
  // fails.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool FormStorageTest::WriteFile(const QByteArray& content) const {
  QFile file(IniPath());
  // Opening for writing replaces the old content. flush() brings a failed write to light here,
  // where it can still be returned.
  return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.flush();
}

void FormStorageTest::headerSectionDraggedTo400SurvivesARestart() {
  QVERIFY(Start());
  HeaderControl* header = shown_.Form()->HeaderControl1;
  const int y = header->height() / 2;
  // The divider of section 0 lies at its right edge.
  QTest::mousePress(header, Qt::LeftButton, Qt::NoModifier, QPoint(318, y));
  for (int x = 330; x <= 400; x += 10) {
    QTest::mouseMove(header, QPoint(x, y));
  }
  QTest::mouseRelease(header, Qt::LeftButton, Qt::NoModifier, QPoint(400, y));
  QCOMPARE(HeaderWidths(*shown_.Form()), (QList<int>{400, 100, 150}));
  QCOMPARE(GridWidths(*shown_.Form()), (QList<int>{400, 100, 150}));
  End();
  QVERIFY(FileContent().contains("\nItem0_Width=400\n"));
  QVERIFY(FileContent().contains("\nVisible=1\n"));
  QVERIFY(Start());
  QCOMPARE(HeaderWidths(*shown_.Form()), (QList<int>{400, 100, 150}));
  QCOMPARE(GridWidths(*shown_.Form()), (QList<int>{400, 100, 150}));
}

void FormStorageTest::fieldTextsAcrossASaveAndARestore_data() {
  QTest::addColumn<QString>("x");  // typed into the fields
  QTest::addColumn<QString>("y");
  QTest::addColumn<QByteArray>("xLine");  // the lines written
  QTest::addColumn<QByteArray>("yLine");
  QTest::addColumn<QString>("xRestored");
  QTest::addColumn<QString>("yRestored");
  QTest::addColumn<bool>("moveEnabled");
  // An empty text is stored as a key with nothing after the "=", and must come back as empty, not
  // as the designed 0.
  QTest::newRow("X emptied comes back empty with Move disabled")
      << ""
      << "0" << QByteArray("\nXpos_Text=\n") << QByteArray("\nYPos_Text=0\n") << ""
      << "0" << false;
  QTest::newRow("Y emptied comes back empty with Move disabled")
      << "0"
      << "" << QByteArray("\nXpos_Text=0\n") << QByteArray("\nYPos_Text=\n") << "0"
      << "" << false;
  // A text in quotes gets one more pair; blanks around a field text are lost.
  QTest::newRow("quoted and blank texts") << "\"5\""
                                          << "  '6'\t" << QByteArray("\nXpos_Text=\"\"5\"\"\n")
                                          << QByteArray("\nYPos_Text=\"'6'\"\n") << "\"5\""
                                          << "'6'" << true;
}

void FormStorageTest::fieldTextsAcrossASaveAndARestore() {
  QFETCH(QString, x);
  QFETCH(QString, y);
  QFETCH(QByteArray, xLine);
  QFETCH(QByteArray, yLine);
  QFETCH(QString, xRestored);
  QFETCH(QString, yRestored);
  QFETCH(bool, moveEnabled);
  QVERIFY(Start());
  shown_.Form()->Xpos->setText(x);
  shown_.Form()->YPos->setText(y);
  End();
  const QByteArray content = FileContent();
  QVERIFY2(content.contains(xLine), content.constData());
  QVERIFY2(content.contains(yLine), content.constData());
  QVERIFY(Start());
  QCOMPARE(shown_.Form()->Xpos->text(), xRestored);
  QCOMPARE(shown_.Form()->YPos->text(), yRestored);
  QCOMPARE(shown_.Form()->MoveButton->isEnabled(), moveEnabled);
}

void FormStorageTest::handEditedFile_data() {
  QTest::addColumn<QStringList>("edits");
  QTest::addColumn<QList<int>>("header");
  QTest::addColumn<QList<int>>("grid");
  QTest::addColumn<QString>("xpos");
  const QList<int> designed{318, 100, 150};
  QTest::newRow("count 2") << QStringList{"Sections.Count=2", "Item0_Width=200", "Item1_Width=120",
                                          "Item2_Width=90"}
                           << QList<int>{200, 120} << QList<int>{200, 120, 150} << "0";
  // A count the form cannot use keeps the designed sections, the stored ones applied to them.
  QTest::newRow("count 0") << QStringList{"Sections.Count=0", "Item1_Width=99"}
                           << QList<int>{318, 99, 150} << QList<int>{318, 99, 150} << "0";
  QTest::newRow("count -1") << QStringList{"Sections.Count=-1"} << designed << designed << "0";
  QTest::newRow("count -5") << QStringList{"Sections.Count=-5"} << designed << designed << "0";
  QTest::newRow("count hexadecimal -1")
      << QStringList{"Sections.Count=$FFFFFFFF"} << designed << designed << "0";
  QTest::newRow("count lowest integer")
      << QStringList{"Sections.Count=-2147483648"} << designed << designed << "0";
  QTest::newRow("count no number") << QStringList{"Sections.Count=three", "Item1_Width=99"}
                                   << QList<int>{318, 99, 150} << QList<int>{318, 99, 150} << "0";
  QTest::newRow("width no number is MinWidth")
      << QStringList{"Item0_MinWidth=20", "Item0_Width=wide"} << QList<int>{20, 100, 150}
      << QList<int>{20, 100, 150} << "0";
  QTest::newRow("width empty is MinWidth")
      << QStringList{"Item2_Width="} << QList<int>{318, 100, 0} << QList<int>{318, 100, 0} << "0";
  QTest::newRow("width hexadecimal") << QStringList{"Item1_Width=$80", "Item2_Width=0x40"}
                                     << QList<int>{318, 128, 64} << QList<int>{318, 128, 64} << "0";
  QTest::newRow("width clamped to MaxWidth")
      << QStringList{"Item0_MaxWidth=250", "Item0_Width=400"} << QList<int>{250, 100, 150}
      << QList<int>{250, 100, 150} << "0";
  QTest::newRow("left 50 stays 0")
      << QStringList{"HeaderControl1_Left=50"} << designed << designed << "0";
  QTest::newRow("text with a letter")
      << QStringList{"Xpos_Text=12a"} << designed << designed << "12a";
  QTest::newRow("quoted text") << QStringList{"Xpos_Text= '7' "} << designed << designed << "7";
}

void FormStorageTest::handEditedFile() {
  QFETCH(QStringList, edits);
  QFETCH(QList<int>, header);
  QFETCH(QList<int>, grid);
  QFETCH(QString, xpos);
  QVERIFY(WriteFile(Edited(edits)));
  QVERIFY(Start());
  QCOMPARE(HeaderWidths(*shown_.Form()), header);
  QCOMPARE(GridWidths(*shown_.Form()), grid);
  QCOMPARE(shown_.Form()->Xpos->text(), xpos);
  QCOMPARE(shown_.Form()->HeaderControl1->x(), 0);
  QCOMPARE(shown_.Form()->HeaderControl1->Left(), 0);
  if (header.size() == 2) {
    QCOMPARE(shown_.Form()->HeaderControl1->Sections()->Items(1)->Text(),
             QStringLiteral("Window Handle"));
  }
}

void FormStorageTest::unusableCountKeepsTheDesignedSections() {
  QVERIFY(WriteFile(Edited({"Sections.Count=-5"})));
  QVERIFY(Start());
  End();
  // Saved with the sections it showed, so that the damage does not outlive the run.
  const QByteArray content = FileContent();
  QVERIFY2(content.contains("\nSections.Count=3\n"), content.constData());
  QVERIFY(content.contains("[Window Position.HeaderControl1_Sections]"));
  QVERIFY(content.contains("\nItem2_Text=Owner Application\n"));
  QVERIFY(Start());
  QCOMPARE(HeaderWidths(*shown_.Form()), (QList<int>{318, 100, 150}));
  QCOMPARE(shown_.Form()->HeaderControl1->Sections()->Items(2)->Text(),
           QStringLiteral("Owner Application"));
}

void FormStorageTest::entriesResolveWithoutRegardToCase() {
  QVERIFY(Start());
  TFormStorage* storage = shown_.Form()->FormStorage1;
  QCOMPARE(storage->StoredProps(), (QStringList{"HeaderControl1.Left", "HeaderControl1.Sections",
                                                "Xpos.Text", "YPos.Text"}));
  End();
  // "Xpos.Text" names the line edit's "text": the key carries the capitalized name.
  const QByteArray content = FileContent();
  QVERIFY(content.contains("\nXpos_Text=0\n"));
  QVERIFY(content.contains("\nYPos_Text=0\n"));
  QVERIFY(content.contains("\nHeaderControl1_Left=0\n"));
  QVERIFY(content.indexOf("HeaderControl1_Left") < content.indexOf("Sections.Count"));
  QVERIFY(content.indexOf("Sections.Count") < content.indexOf("Xpos_Text"));
}

void FormStorageTest::refusedSaveShowsTheExceptionBoxAtCloseAndAgainAtDestruction() {
  QVERIFY(WriteFile(kDesignedFile));
  QVERIFY(chmod(QFile::encodeName(IniPath()).constData(), 0444) == 0);
  QVERIFY(Start());
  ModalBoxCatcher catcher;
  // The close request saves; the refused write reaches the application's handler.
  QVERIFY(shown_.Form()->close());
  QVERIFY(catcher.WaitForBoxes(1));
  QVERIFY(!shown_.Form()->FormStorage1->WrittenMark());
  // Not written, so the destruction tries again and the box comes a second time.
  End();
  QVERIFY(catcher.WaitForBoxes(2));
  QCOMPARE(catcher.Count(), 2);
  for (const ModalBoxCatcher::Box& box : catcher.Boxes()) {
    QCOMPARE(box.text, QStringLiteral("Unable to write to Quandrel.ini."));
    QCOMPARE(box.caption, SystemTexts::kApplicationTitle);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY(box.okPressed);
  }
  QCOMPARE(FileContent(), QByteArray(kDesignedFile));
}

// The application as the program sets it up: its name is the caption of the message boxes.
int main(int argc, char** argv) {
  TApplication app(argc, argv);
  TApplication::setApplicationName(SystemTexts::kApplicationTitle);
  FormStorageTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "FormStorageTest.moc"
