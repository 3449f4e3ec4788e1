#pragma once

#include <QMetaProperty>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <vector>

#include "platform/WindowPlacement.h"

#include "components/TComponent.h"

class FormPlacement;
class QSessionManager;
class TForm;
class TIniFile;

// Keeps the main window's placement and a list of published properties of the form's components
// in a private-profile settings file. It is configured in the form description and never called
// by the program's own code: it acts at the window's first show, its close request and its
// destruction, and it answers the window's size-limit query.
//
// It is a hidden widget only so that the form description can hold and configure it.
class TFormStorage : public QWidget, public TComponent {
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

  // Set once the placement has been read at the form's first show.
  bool ReadMark() const { return read_; }
  // Set when a save has completed; cleared by every read.
  bool WrittenMark() const { return written_; }

  // The end of loading the form description: resolves the stored-property entries and takes
  // over the form's show, close-query and destroy events.
  void Loaded() override;

 signals:
  // The stored properties have been restored, for the form to bring what depends on them in line.
  void Restored();

 private:
  // One entry of StoredProps, resolved against the form's components.
  struct Entry {
    QPointer<QObject> component;
    QString propertyName;    // as the entry names it
    QMetaProperty property;  // invalid when the component has no such property
  };

  // The stored placement as the restore read it, kept to be judged again at the window's own
  // ratio: the file is not read a second time.
  struct StoredPlacement {
    WINDOWPLACEMENT record{};
    // A position value was found.
    bool found = false;
    // Its pixels per inch; nullopt when the file holds none, which counts as equal to any.
    std::optional<int> pixelsPerInch;
  };

  void FormShow(TForm* form);
  // The window's ratio changed: its limits follow, and the stored placement is judged again
  // until the user acts on the form.
  void RatioChanged();
  // Whether the stored placement is to be applied at the window's ratio now.
  bool Applies(const StoredPlacement& stored) const;
  void FormCloseQuery(TForm* form, bool& canClose);
  void FormDestroy(TForm* form);
  void SessionCommit(QSessionManager& manager);
  // Sees the application's quit, which closes its windows before the event loop ends.
  bool eventFilter(QObject* watched, QEvent* event) override;

  // The outer rectangle the form was designed with: its "OuterGeometry" property when the form
  // description sets one (the toolkit's own geometry of a form is its client area, without a
  // position), else where the form is now; in the screen's pixels, at the screen's scale.
  QRect DesignedOuter() const;
  void Restore();
  void Save(bool destroying);
  void RestorePlacement(const TIniFile& ini);
  void SavePlacement(TIniFile& ini, bool destroying);
  void RestoreProperties(const TIniFile& ini);
  void SaveProperties(TIniFile& ini);
  void RestoreCollection(const TIniFile& ini, const Entry& entry);
  void SaveCollection(TIniFile& ini, const Entry& entry);
  void ApplyProperty(const TIniFile& ini, const QString& section, const QString& key,
                     QObject* object, const QMetaProperty& property);
  void WriteProperty(TIniFile& ini, const QString& section, const QString& key,
                     const QObject* object, const QMetaProperty& property);
  // Key names, built here alone so that the save and the restore cannot drift apart: a
  // property's key is "<owner>_<property>", its owner a component's name or "Item<i>" for the
  // i-th item of a collection, whose items have a section of their own and a count beside it.
  static QString Key(const QString& owner, const QMetaProperty& property);
  static QString ItemOwner(int index);
  static QString CountKey(const Entry& entry);
  QString ItemsSection(const Entry& entry) const;
  QString ScreenSuffix() const;
  // The screen's pixels per inch as the form's window is drawn: the toolkit's logical ones times
  // the window's own ratio, which at a fractional scale is not the screen's whole one.
  int PixelsPerInch() const;
  // The designed limits in the screen's pixels at the window's ratio.
  void SetLimits();

  QString iniFileName_;
  QString iniSection_;
  QStringList storedProps_;
  int minTrackWidth_ = 0;
  int minTrackHeight_ = 0;

  QPointer<TForm> form_;
  FormPlacement* placement_ = nullptr;
  std::vector<Entry> entries_;
  std::optional<StoredPlacement> stored_;
  bool read_ = false;
  bool written_ = false;
  bool ending_ = false;
};
