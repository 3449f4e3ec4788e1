/*
 * Checks StrToInt::Convert against a table of texts that must yield a 32-bit signed value and a
 * table that must end in EConvertError. Qt Test pairs each slot with the _data slot of the same
 * name and runs it once per row, so a new case needs only a new row. The rows share no state and
 * can run in any order or singly.
 */
#include <QTest>
#include <cstdint>
#include <limits>

#include "testhide/EConvertError.h"
#include "testhide/StrToInt.h"

// The conversion behind the coordinate fields: what a user can type or paste into them.
class StrToIntTest : public QObject {
  Q_OBJECT

 private slots:
  void accepts_data();
  void accepts();
  void rejects_data();
  void rejects();
};

void StrToIntTest::accepts_data() {
  QTest::addColumn<QString>("text");
  // The expected value is 64 bits wide, and the rows spell out qint64 because QtTest checks each
  // value's type against its column: a bare 0 would be an int and stop the test.
  QTest::addColumn<qint64>("value");
  constexpr qint64 kMax = std::numeric_limits<std::int32_t>::max();
  constexpr qint64 kMin = std::numeric_limits<std::int32_t>::min();
  QTest::newRow("zero") << "0" << qint64{0};
  QTest::newRow("decimal") << "1234" << qint64{1234};
  QTest::newRow("leading zeros") << "007" << qint64{7};
  QTest::newRow("minus") << "-5" << qint64{-5};
  QTest::newRow("plus") << "+42" << qint64{42};
  QTest::newRow("minus zero") << "-0" << qint64{0};
  QTest::newRow("leading blanks") << "   17" << qint64{17};
  QTest::newRow("blanks before sign") << "  -17" << qint64{-17};
  QTest::newRow("dollar hex") << "$1F" << qint64{31};
  QTest::newRow("x hex") << "xff" << qint64{255};
  QTest::newRow("X hex") << "XAb" << qint64{171};
  QTest::newRow("0x hex") << "0x10" << qint64{16};
  QTest::newRow("0X hex") << "0X7fffffff" << kMax;
  QTest::newRow("blanks before hex") << "  $A" << qint64{10};
  // Length alone must not count as overflow: sixteen hex digits here still come to 15 * 16 + 15 =
  // 255.
  QTest::newRow("hex leading zeros") << "$00000000000000FF" << qint64{255};
  QTest::newRow("largest") << "2147483647" << kMax;
  QTest::newRow("smallest") << "-2147483648" << kMin;
  QTest::newRow("largest with plus") << "+2147483647" << kMax;
  QTest::newRow("largest, many zeros") << "000000000002147483647" << kMax;
}

void StrToIntTest::accepts() {
  QFETCH(QString, text);
  QFETCH(qint64, value);
  std::int32_t converted = 0;
  try {
    converted = StrToInt::Convert(text);
  } catch (const EConvertError& e) {
    // QFAIL leaves the function, so the initial 0 is never compared; it would otherwise pass the
    // zero rows.
    QFAIL(qPrintable(QStringLiteral("rejected: ") + QString::fromStdString(e.what())));
  }
  QCOMPARE(qint64{converted}, value);
}

void StrToIntTest::rejects_data() {
  QTest::addColumn<QString>("text");
  QTest::newRow("empty") << "";
  QTest::newRow("blanks only") << "   ";
  QTest::newRow("lone minus") << "-";
  QTest::newRow("lone plus") << "+";
  QTest::newRow("minus after digit") << "5-";
  QTest::newRow("minus inside") << "1-2";
  QTest::newRow("two signs") << "--5";
  QTest::newRow("plus minus") << "+-5";
  QTest::newRow("blank after sign") << "- 5";
  QTest::newRow("trailing blank") << "5 ";
  QTest::newRow("blank inside") << "1 2";
  QTest::newRow("letter after digits") << "12a";
  QTest::newRow("letters") << "abc";
  QTest::newRow("tab before digits") << "\t5";
  QTest::newRow("decimal point") << "1.5";
  QTest::newRow("lone dollar") << "$";
  QTest::newRow("lone x") << "x";
  QTest::newRow("lone 0x") << "0x";
  QTest::newRow("signed hex") << "-$10";
  QTest::newRow("plus hex") << "+0x10";
  QTest::newRow("hex without prefix") << "1F";
  QTest::newRow("bad hex digit") << "$1G";
  QTest::newRow("two prefixes") << "$0x1";
  QTest::newRow("one above largest") << "2147483648";
  QTest::newRow("one below smallest") << "-2147483649";
  // Hex gets no wrap to negative: $80000000 is 2147483648, one above the largest value, and is
  // refused just as its decimal form is.
  QTest::newRow("hex above largest") << "$80000000";
  QTest::newRow("hex all ones") << "$FFFFFFFF";
  QTest::newRow("far too long") << "99999999999999999999999999";
  // Unicode counts these as decimal digits, so a general digit test would let them through; only
  // ASCII digits may pass.
  QTest::newRow("arabic-indic digits") << QString::fromUtf8("\u0661\u0662");
  QTest::newRow("fullwidth digits") << QString::fromUtf8("\uFF11\uFF12");
}

void StrToIntTest::rejects() {
  QFETCH(QString, text);
  // Another exception type fails the row just as a normal return does.
  QVERIFY_THROWS_EXCEPTION(EConvertError, StrToInt::Convert(text));
}

// The conversion needs no widgets, so the test runs without a display.
QTEST_GUILESS_MAIN(StrToIntTest)
#include "StrToIntTest.moc"
