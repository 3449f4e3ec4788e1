#include "formstorage/TFormStorage.h"

#include <QEvent>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QSessionManager>
#include <algorithm>
#include <array>

#include "components/TApplication.h"
#include "components/TForm.h"
#include "formstorage/FormPlacement.h"
#include "formstorage/IniValueRules.h"
#include "formstorage/ItemCollection.h"
#include "formstorage/PublishedProperties.h"
#include "formstorage/TIniFile.h"
#include "platform/DevicePixels.h"
#include "platform/WindowPlacement.h"

namespace {

// The placement's five keys, one spelling for the save and the restore.
const QString kFlags = QStringLiteral("Flags");
const QString kShowCmd = QStringLiteral("ShowCmd");
const QString kPixelsPerInch = QStringLiteral("PixelsPerInch");
const QString kMinMaxPos = QStringLiteral("MinMaxPos");
const QString kNormPos = QStringLiteral("NormPos");

// A count edited by hand could ask for any number of items; beyond this many the restore stops
// making them, so that a damaged file cannot hold up the start.
constexpr int kMaxItems = 1000;

// Stands in for the screen's setting when there is no primary screen to ask.
constexpr int kDesignedPixelsPerInch = 96;

// Returns the text without spaces and tabs at either end; text of nothing else comes back empty,
// which Loaded takes as a missing name.
QString Blanks(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && (text[begin] == u' ' || text[begin] == u'\t')) {
    ++begin;
  }
  while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t')) {
    --end;
  }
  return text.mid(begin, end - begin);
}

// Words of a position value: separated by blanks and commas, a run of them separating once.
QStringList Words(const QString& value) {
  static const QRegularExpression delimiters(QStringLiteral("[ ,]+"));
  return value.split(delimiters, Qt::SkipEmptyParts);
}

int Word(const QStringList& words, int index, int fallback) {
  if (index >= words.size()) {
    return fallback;
  }
  return IniValueRules::ToInteger(words[index]).value_or(fallback);
}

QString Position(int a, int b, int c, int d) {
  return QStringLiteral("%1,%2,%3,%4").arg(a).arg(b).arg(c).arg(d);
}

}  // namespace

TFormStorage::TFormStorage(QWidget* parent) : QWidget(parent) {
  hide();
}

TFormStorage::~TFormStorage() = default;

void TFormStorage::Loaded() {
  form_ = qobject_cast<TForm*>(window());
  if (form_ == nullptr) {
    return;
  }
  const QList<QObject*> components = form_->findChildren<QObject*>();
  entries_.clear();
  for (const QString& text : storedProps_) {
    const qsizetype dot = text.indexOf(u'.');
    if (dot < 0) {
      continue;
    }
    const QString componentName = Blanks(text.left(dot));
    const QString propertyName = Blanks(text.mid(dot + 1));
    if (componentName.isEmpty() || propertyName.isEmpty()) {
      continue;
    }
    const auto found = std::find_if(components.begin(), components.end(), [&](QObject* c) {
      return c->objectName().compare(componentName, Qt::CaseInsensitive) == 0;
    });
    if (found == components.end()) {
      continue;
    }
    entries_.push_back(
        Entry{*found, propertyName, PublishedProperties::Find(*found, propertyName)});
  }

  placement_ = new FormPlacement(form_);
  connect(placement_, &FormPlacement::RatioChanged, this, &TFormStorage::RatioChanged);
  connect(form_, &TForm::BeforeFirstShow, this, &TFormStorage::FormShow);
  connect(form_, &TForm::CloseQuery, this, &TFormStorage::FormCloseQuery);
  connect(form_, &TForm::Destroying, this, &TFormStorage::FormDestroy);
#ifndef QT_NO_SESSIONMANAGER
  if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(application, &QGuiApplication::commitDataRequest, this, &TFormStorage::SessionCommit);
  }
#endif
  if (QCoreApplication* application = QCoreApplication::instance()) {
    application->installEventFilter(this);
  }
}

bool TFormStorage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
    ending_ = true;
  }
  return QWidget::eventFilter(watched, event);
}

void TFormStorage::FormShow(TForm* form) {
  if (placement_ == nullptr || form != form_) {
    return;
  }
  SetLimits();
  placement_->PrepareFirstShow(DesignedOuter());
  Restore();
}

void TFormStorage::SetLimits() {
  // The designed limits are at 96 pixels per inch; the placement deals in the screen's pixels.
  placement_->SetMinTrackSize(
      QSize(form_->ToScreen(minTrackWidth_), form_->ToScreen(minTrackHeight_)));
}

void TFormStorage::RatioChanged() {
  if (placement_ == nullptr || form_ == nullptr) {
    return;
  }
  SetLimits();
  // The restore judged the stored placement at the ratio the window had before it was shown; a
  // compositor that scales by a fraction gives the window its own only once it is shown. Until
  // the user acts on the form, the placement is what the restore made of the file, and it is
  // made again at the ratio the window really has. A maximized or minimized window keeps its
  // state as the restore set it.
  if (!stored_ || !form_->isVisible() || placement_->UserActed() || !placement_->Normal()) {
    return;
  }
  try {
    placement_->PlaceAgain(Applies(*stored_) ? &stored_->record : nullptr, DesignedOuter());
  } catch (...) {
    TApplication::HandleException();
  }
}

bool TFormStorage::Applies(const StoredPlacement& stored) const {
  return stored.found && stored.pixelsPerInch.value_or(PixelsPerInch()) == PixelsPerInch() &&
         stored.record.rcNormalPosition.right > stored.record.rcNormalPosition.left;
}

void TFormStorage::FormCloseQuery(TForm* /*form*/, bool& canClose) {
  if (!canClose) {
    return;
  }
  // A log-off that went ahead: its query saved, and the session's end now closes the window as
  // the application quits. Nothing is written again, as nothing is at the window's destruction.
  if (ending_ && written_) {
    return;
  }
  // Qt gives no defined way for an exception through a signal, so the error goes to the
  // application's handler here, which shows it as it would at any event.
  try {
    Save(false);
  } catch (...) {
    TApplication::HandleException();
  }
}

void TFormStorage::FormDestroy(TForm* /*form*/) {
  // The save at the close query normally did the work. This one covers a form destroyed without a
  // close query, and a close-query save that threw before setting written_.
  if (written_) {
    return;
  }
  // The form is destroyed after the event loop ended: no event dispatch would catch the error.
  try {
    Save(true);
  } catch (...) {
    TApplication::HandleException();
  }
}

void TFormStorage::SessionCommit(QSessionManager& /*manager*/) {
  try {
    Save(false);
  } catch (...) {
    TApplication::HandleException();
  }
}

QRect TFormStorage::DesignedOuter() const {
  const QVariant designed = form_->property("OuterGeometry");
  if (designed.metaType().id() == QMetaType::QRect && designed.toRect().isValid()) {
    return form_->ToScreen(designed.toRect());
  }
  const qreal ratio = form_->devicePixelRatioF();
  return QRect(DevicePixels::FromLogical(form_->x(), ratio),
               DevicePixels::FromLogical(form_->y(), ratio),
               DevicePixels::FromLogical(form_->width(), ratio),
               DevicePixels::FromLogical(form_->height(), ratio));
}

// On a 1920 by 1080 screen this gives "(1920x1080)", so that NormPos(1920x1080) can stand beside
// the positions for other screen sizes.
QString TFormStorage::ScreenSuffix() const {
  return QStringLiteral("(%1x%2)")
      .arg(GetSystemMetrics(SM_CXSCREEN))
      .arg(GetSystemMetrics(SM_CYSCREEN));
}

int TFormStorage::PixelsPerInch() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    return kDesignedPixelsPerInch;
  }
  // The toolkit scales its logical pixels by the device pixel ratio; the screen's setting is
  // the product of the two. The window's own ratio is the one its rectangles are in.
  const qreal ratio = form_ != nullptr ? form_->devicePixelRatioF() : screen->devicePixelRatio();
  return qRound(screen->logicalDotsPerInchY() * ratio);
}

void TFormStorage::Restore() {
  written_ = false;
  const TIniFile ini(iniFileName_);
  try {
    RestorePlacement(ini);
  } catch (...) {
    stored_.reset();
    TApplication::HandleException();
    return;
  }
  read_ = true;
  RestoreProperties(ini);
  emit Restored();
}

void TFormStorage::RestorePlacement(const TIniFile& ini) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof(WINDOWPLACEMENT);
  placement_->GetWindowPlacement(&placement);
  const HWND window = placement_->Handle();
  if (IsWindowVisible(window) == FALSE) {
    // Applying the record then moves the window without showing it.
    placement.showCmd = SW_HIDE;
  }
  placement.flags =
      static_cast<UINT>(ini.ReadInteger(iniSection_, kFlags, static_cast<int>(placement.flags)));

  const QString suffix = ScreenSuffix();
  QString minMax = ini.ReadString(iniSection_, kMinMaxPos + suffix, QString());
  if (minMax.isEmpty()) {
    minMax = ini.ReadString(iniSection_, kMinMaxPos, QString());
  }
  QString normal = ini.ReadString(iniSection_, kNormPos + suffix, QString());
  if (normal.isEmpty()) {
    normal = ini.ReadString(iniSection_, kNormPos, QString());
  }
  if (!minMax.isEmpty()) {
    const QStringList words = Words(minMax);
    placement.ptMinPosition = POINT{Word(words, 0, 0), Word(words, 1, 0)};
    placement.ptMaxPosition = POINT{Word(words, 2, 0), Word(words, 3, 0)};
  }
  if (!normal.isEmpty()) {
    const QStringList words = Words(normal);
    RECT& r = placement.rcNormalPosition;
    r = RECT{Word(words, 0, r.left), Word(words, 1, r.top), Word(words, 2, r.right),
             Word(words, 3, r.bottom)};
  }
  StoredPlacement stored;
  stored.record = placement;
  // Applied again once the window is shown, it leaves the window's state as it is by then.
  stored.record.showCmd = SW_HIDE;
  stored.found = !minMax.isEmpty() || !normal.isEmpty();
  stored.pixelsPerInch =
      IniValueRules::ToInteger(ini.ReadString(iniSection_, kPixelsPerInch, QString()));
  stored_ = stored;
  if (Applies(stored)) {
    placement_->SetWindowPlacement(&placement);
  }

  switch (static_cast<UINT>(ini.ReadInteger(iniSection_, kShowCmd, 0))) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      placement_->ShowNormal();
      placement_->PostMinimize();
      break;
    case SW_SHOWMAXIMIZED:
      placement_->ShowMaximized();
      break;
    default:
      placement_->ShowNormal();
      break;
  }
}

void TFormStorage::Save(bool destroying) {
  // Without a completed restore the form holds only designed values, and saving them would replace
  // the user's settings.
  if (!read_ || placement_ == nullptr) {
    return;
  }
  // One save is one replacement of the file: a refused or interrupted save leaves the old file
  // whole instead of a mixture of two runs.
  TIniFile ini(iniFileName_);
  SavePlacement(ini, destroying);
  SaveProperties(ini);
  if (destroying && form_ != nullptr) {
    // Shutdown hides the window before it goes; everything the save needs has been read from
    // it by now, so a box about a refused write stands alone.
    form_->hide();
  }
  ini.UpdateFile();
  // Reached only when UpdateFile did not throw, so after a failed save FormDestroy tries again.
  written_ = true;
}

void TFormStorage::SavePlacement(TIniFile& ini, bool destroying) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof(WINDOWPLACEMENT);
  placement_->GetWindowPlacement(&placement);
  if (IsIconic(placement_->Handle()) != FALSE) {
    placement.showCmd = SW_SHOWMINIMIZED;
  }
  ini.WriteInteger(iniSection_, kFlags, static_cast<int>(placement.flags));
  ini.WriteInteger(iniSection_, kShowCmd, static_cast<int>(placement.showCmd));
  ini.WriteInteger(iniSection_, kPixelsPerInch, PixelsPerInch());
  const QString suffix = ScreenSuffix();
  const QString minMax = Position(placement.ptMinPosition.x, placement.ptMinPosition.y,
                                  placement.ptMaxPosition.x, placement.ptMaxPosition.y);
  const RECT& r = placement.rcNormalPosition;
  const QString normal = Position(r.left, r.top, r.right, r.bottom);
  ini.WriteString(iniSection_, kMinMaxPos + suffix, minMax);
  ini.WriteString(iniSection_, kMinMaxPos, minMax);
  ini.WriteString(iniSection_, kNormPos + suffix, normal);
  ini.WriteString(iniSection_, kNormPos, normal);
  ini.WriteString(iniSection_, QStringLiteral("Visible"),
                  destroying ? QStringLiteral("1") : QStringLiteral("0"));
}

QString TFormStorage::Key(const QString& owner, const QMetaProperty& property) {
  return owner + u'_' + PublishedProperties::KeyName(property);
}

QString TFormStorage::ItemOwner(int index) {
  return QStringLiteral("Item%1").arg(index);
}

QString TFormStorage::CountKey(const Entry& entry) {
  return PublishedProperties::KeyName(entry.property) + QStringLiteral(".Count");
}

// For section "Main", component "Grid" and property "columns" this is "Main.Grid_Columns". The
// count itself stays in "Main", under "Columns.Count".
QString TFormStorage::ItemsSection(const Entry& entry) const {
  return iniSection_ + u'.' + Key(entry.component->objectName(), entry.property);
}

void TFormStorage::ApplyProperty(const TIniFile& ini, const QString& section, const QString& key,
                                 QObject* object, const QMetaProperty& property) {
  if (!PublishedProperties::Storable(property)) {
    return;
  }
  // A missing key leaves the property as it is, as its current value would. A line end never
  // comes back from a key that is there, so it tells the two apart.
  const QString missing(u'\n');
  const QString read = ini.ReadString(section, key, missing);
  if (read == missing) {
    return;
  }
  PublishedProperties::Apply(object, property, IniValueRules::Strip(read));
}

void TFormStorage::WriteProperty(TIniFile& ini, const QString& section, const QString& key,
                                 const QObject* object, const QMetaProperty& property) {
  const std::optional<QString> value = PublishedProperties::Format(object, property);
  if (value) {
    ini.WriteString(section, key, IniValueRules::ForWriting(*value));
  }
}

void TFormStorage::RestoreProperties(const TIniFile& ini) {
  for (const Entry& entry : entries_) {
    // The component is held by a QPointer, which turns null when the component is deleted after
    // Loaded.
    if (entry.component == nullptr || !entry.property.isValid()) {
      continue;
    }
    // An error in one property leaves the others to follow.
    try {
      if (ItemCollection::Of(entry.component, entry.property)) {
        RestoreCollection(ini, entry);
      } else {
        ApplyProperty(ini, iniSection_, Key(entry.component->objectName(), entry.property),
                      entry.component, entry.property);
      }
    } catch (...) {
    }
  }
}

void TFormStorage::RestoreCollection(const TIniFile& ini, const Entry& entry) {
  const auto collection = ItemCollection::Of(entry.component, entry.property);
  const int current = collection->Count();
  int count = ini.ReadInteger(iniSection_, CountKey(entry), current);
  if (count < 1) {
    // No form is designed with a collection to be emptied by its settings: a header without
    // sections would stay empty for good, since the next save writes what it holds. Such a count
    // is damage, and the designed items stay, as they do for a count that is no number.
    count = current;
  }
  collection->BeginUpdate();
  try {
    if (count != current) {
      collection->Clear();
      for (int i = 0; i < std::min(count, kMaxItems); ++i) {
        collection->Add();
      }
    }
    const QString section = ItemsSection(entry);
    for (int i = 0; i < collection->Count(); ++i) {
      QObject* item = collection->Items(i);
      if (item == nullptr) {
        continue;
      }
      for (const QMetaProperty& property : PublishedProperties::Published(item)) {
        try {
          ApplyProperty(ini, section, Key(ItemOwner(i), property), item, property);
        } catch (...) {
        }
      }
    }
  } catch (...) {
    collection->EndUpdate();
    throw;
  }
  collection->EndUpdate();
}

// Unlike the restore, errors are not caught per entry: one leaves Save before UpdateFile is called
// and before written_ is set.
void TFormStorage::SaveProperties(TIniFile& ini) {
  for (const Entry& entry : entries_) {
    if (entry.component == nullptr || !entry.property.isValid()) {
      continue;
    }
    if (ItemCollection::Of(entry.component, entry.property)) {
      SaveCollection(ini, entry);
    } else {
      WriteProperty(ini, iniSection_, Key(entry.component->objectName(), entry.property),
                    entry.component, entry.property);
    }
  }
}

void TFormStorage::SaveCollection(TIniFile& ini, const Entry& entry) {
  const auto collection = ItemCollection::Of(entry.component, entry.property);
  const QString section = ItemsSection(entry);
  ini.EraseSection(section);
  const int count = collection->Count();
  ini.WriteInteger(iniSection_, CountKey(entry), count);
  for (int i = 0; i < count; ++i) {
    const QObject* item = collection->Items(i);
    if (item == nullptr) {
      continue;
    }
    for (const QMetaProperty& property : PublishedProperties::Published(item)) {
      WriteProperty(ini, section, Key(ItemOwner(i), property), item, property);
    }
  }
}
