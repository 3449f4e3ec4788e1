// Titles in scripts that need shaping (Tamil, Khmer, Syriac, Sinhala and others) are drawn with
// fonts that can shape them, and no face that cannot is tried for them again and again, each try
// a warning on standard error.
#include <QFontInfo>
#include <QtTest>

#include "FormFixture.h"

namespace {

QStringList fontWarnings;
QtMessageHandler previousHandler = nullptr;

void KeepFontWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.contains(QStringLiteral("OpenType support missing"))) {
    fontWarnings << text;
  }
  previousHandler(type, context, text);
}

}  // namespace

class ComplexScriptTitlesTest : public QObject, public FormFixture {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void titlesAreDrawnWithoutFontWarnings();
};

void ComplexScriptTitlesTest::init() {
  QVERIFY(Start());
}

void ComplexScriptTitlesTest::cleanup() {
  Stop();
  qInstallMessageHandler(previousHandler);
}

void ComplexScriptTitlesTest::titlesAreDrawnWithoutFontWarnings() {
  const char* titles[] = {"\u0ba4\u0bae\u0bbf\u0bb4\u0bcd",        // Tamil
                          "\u1781\u17d2\u1798\u17c2\u179a",        // Khmer
                          "\u0710\u0720\u0726",                    // Syriac
                          "\u0dc3\u0dd2\u0d82\u0dc4\u0dbd",        // Sinhala
                          "\u0928\u092e\u0938\u094d\u0924\u0947",  // Devanagari
                          "\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35",  // Thai
                          "\u0645\u0631\u062d\u0628\u0627"};       // Arabic
  for (const char* title : titles) {
    QVERIFY(MakeWindow(title) != 0);
  }
  previousHandler = qInstallMessageHandler(KeepFontWarnings);
  const auto rebuildAndPaint = [this] {
    Rebuild();
    // Every title row drawn: the grid shows them all.
    form_->StringGrid1->repaint();
  };
  for (int i = 0; i < 20; ++i) {
    rebuildAndPaint();
  }
  // The form's own face is asked once per script whether it can shape it; no other face that
  // cannot is tried, and nothing is asked twice.
  const QString own = QFontInfo(form_->StringGrid1->font()).family();
  for (const QString& warning : fontWarnings) {
    QVERIFY2(warning.contains(u'"' + own + u'"'), qPrintable(warning));
    QVERIFY2(fontWarnings.count(warning) == 1, qPrintable(warning));
  }
}

QTEST_MAIN(ComplexScriptTitlesTest)
#include "ComplexScriptTitlesTest.moc"
