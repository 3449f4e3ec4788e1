#pragma once

#include <QStringList>
#include <QWidget>

// Keeps the main window's placement and a list of published properties of the form's components
// in a private-profile settings file. It is configured in the form description and never called
// by the program's own code: it acts at the window's first show, its close request and its
// destruction, and it answers the window's size-limit query.
//
// It is a hidden widget only so that the form description can hold and configure it.
class TFormStorage : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString IniFileName READ IniFileName WRITE setIniFileName)
  Q_PROPERTY(QString IniSection READ IniSection WRITE setIniSection)
  Q_PROPERTY(QStringList StoredProps READ StoredProps WRITE setStoredProps)
  Q_PROPERTY(int MinTrackWidth READ MinTrackWidth WRITE setMinTrackWidth)
  Q_PROPERTY(int MinTrackHeight READ MinTrackHeight WRITE setMinTrackHeight)

 public:
  explicit TFormStorage(QWidget* parent = nullptr);
  ~TFormStorage() override;

  QString IniFileName() const { return iniFileName_; }
  void setIniFileName(const QString& name) { iniFileName_ = name; }
  QString IniSection() const { return iniSection_; }
  void setIniSection(const QString& section) { iniSection_ = section; }
  QStringList StoredProps() const { return storedProps_; }
  void setStoredProps(const QStringList& props) { storedProps_ = props; }
  int MinTrackWidth() const { return minTrackWidth_; }
  void setMinTrackWidth(int width) { minTrackWidth_ = width; }
  int MinTrackHeight() const { return minTrackHeight_; }
  void setMinTrackHeight(int height) { minTrackHeight_ = height; }

 private:
  QString iniFileName_;
  QString iniSection_;
  QStringList storedProps_;
  int minTrackWidth_ = 0;
  int minTrackHeight_ = 0;
};
