#pragma once
// Keeps the toolkit's font caches from growing without end while ever new characters are shown.
//
// For each font and script the toolkit keeps what it learned about the fallback fonts it tried
// for characters its font lacks, and Qt 6.4 adds to that record again on each such character
// instead of reusing it: window titles of ever new characters (a desktop where windows come and
// go for days, some with random titles) make it grow by megabytes an hour, and only a renewal of
// the font caches gives that memory back. The texts shown are noted; once they have brought more
// distinct characters outside ASCII than a bound since the last renewal, the caches are renewed
// (the font database is told that fonts changed, by adding and removing an application font),
// and the fonts are loaded again as the next texts are drawn.

#include <QFont>
#include <QObject>
#include <QString>
#include <cstddef>
#include <unordered_set>

class FontCacheBound : public QObject {
  Q_OBJECT

 public:
  static constexpr std::size_t kDefaultCharacters = 1024;

  explicit FontCacheBound(QObject* parent = nullptr, std::size_t characters = kDefaultCharacters);

  // A font equal to base with data of its own.
  static QFont Detached(const QFont& base);
  // A text about to be drawn.
  void Note(const QString& text);
  // Renews the caches, once the event loop runs again, if the texts noted since the last renewal
  // call for it. Drawing goes on with the fonts as they are until then.
  void RenewIfDue();
  // Renews the caches now; never while a paint is under way.
  void Renew();
  // How many renewals there have been: a witness for the tests.
  int Renewals() const { return renewals_; }
  // How long the renewals took altogether, the window's new font included, in milliseconds.
  double RenewalMs() const { return renewalMs_; }
  // The distinct characters noted since the last renewal.
  std::size_t Pending() const { return seen_.size(); }

 signals:
  // The caches were renewed: the fonts that drew the noted texts still hold the old ones until
  // they are replaced by equal fonts of their own.
  void Renewed();

 private:
  std::size_t limit_;
  std::unordered_set<uint> seen_;
  bool scheduled_ = false;
  int renewals_ = 0;
  double renewalMs_ = 0;
};
