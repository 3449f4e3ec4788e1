/*
 * Translates between an object's Qt properties and the names and texts stored in the settings
 * file. A caller gets a QMetaProperty from Find or Published, derives its key from KeyName, and
 * moves the value with Format or Apply. Both of these ask Storable first, then treat enumerations
 * apart from the other types before they switch on the type id. No state is kept here; the object
 * passed in must not be null.
 */
#include "formstorage/PublishedProperties.h"

#include <QMetaEnum>
#include <QObject>
#include <algorithm>

#include "formstorage/IniValueRules.h"

namespace {

bool IsInteger(QMetaType type) {
  switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The scan starts at index 0, so unlike Published it also finds QObject's own properties.
// Inherited properties have the lower indexes, so if two names differ only in case, the base
// class's one is returned.
QMetaProperty PublishedProperties::Find(const QObject* object, const QString& name) {
  const QMetaObject* meta = object->metaObject();
  for (int i = 0; i < meta->propertyCount(); ++i) {
    const QMetaProperty property = meta->property(i);
    if (QString::fromLatin1(property.name()).compare(name, Qt::CaseInsensitive) == 0) {
      return property;
    }
  }
  return {};
}

QString PublishedProperties::KeyName(const QMetaProperty& property) {
  QString name = QString::fromLatin1(property.name());
  if (!name.isEmpty()) {
    // Only the first letter changes, so windowTitle becomes WindowTitle. Find ignores case and
    // still gets from that key back to the property.
    name[0] = name[0].toUpper();
  }
  return name;
}

std::vector<QMetaProperty> PublishedProperties::Published(const QObject* object) {
  const QMetaObject* meta = object->metaObject();
  std::vector<QMetaProperty> properties;
  // A meta-object numbers inherited properties first, so starting at QObject's count skips exactly
  // those of QObject.
  for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
    properties.push_back(meta->property(i));
  }
  // Being stable, the sort leaves names that differ only in case in their index order.
  std::stable_sort(properties.begin(), properties.end(),
                   [](const QMetaProperty& a, const QMetaProperty& b) {
                     return QString::fromLatin1(a.name()).compare(QString::fromLatin1(b.name()),
                                                                  Qt::CaseInsensitive) < 0;
                   });
  return properties;
}

bool PublishedProperties::Storable(const QMetaProperty& property) {
  if (!property.isValid() || !property.isReadable()) {
    return false;
  }
  const QMetaType type = property.metaType();
  // Format and Apply handle Bool and QString by name and treat whatever remains as an integer. A
  // further type admitted here needs its own case in both of them.
  return property.isEnumType() || type.id() == QMetaType::Bool || type.id() == QMetaType::QString ||
         IsInteger(type);
}

std::optional<QString> PublishedProperties::Format(const QObject* object,
                                                   const QMetaProperty& property) {
  if (!Storable(property)) {
    return std::nullopt;
  }
  const QVariant value = property.read(object);
  if (property.isEnumType()) {
    const QMetaEnum enumeration = property.enumerator();
    const int number = value.toInt();
    const QByteArray key = enumeration.isFlag() ? enumeration.valueToKeys(number)
                                                : QByteArray(enumeration.valueToKey(number));
    // valueToKey gives null for a number without an identifier, which makes an empty QByteArray;
    // the value is then stored as its decimal number. A flag value with several bits set comes out
    // as its identifiers joined by "|".
    return key.isEmpty() ? QString::number(number) : QString::fromLatin1(key);
  }
  switch (property.metaType().id()) {
    case QMetaType::Bool:
      return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QString:
      return value.toString();
    default:
      return QString::number(value.toLongLong());
  }
}

void PublishedProperties::Apply(QObject* object, const QMetaProperty& property,
                                const QString& text) {
  if (!Storable(property) || !property.isWritable()) {
    return;
  }
  if (property.isEnumType()) {
    const QMetaEnum enumeration = property.enumerator();
    for (int i = 0; i < enumeration.keyCount(); ++i) {
      if (QString::fromLatin1(enumeration.key(i)).compare(text, Qt::CaseInsensitive) == 0) {
        // Qt matches identifiers by exact case when it converts a string to an enumeration, so the
        // declared spelling is written, not the text from the file.
        property.write(object, QString::fromLatin1(enumeration.key(i)));
        return;
      }
    }
    return;
  }
  switch (property.metaType().id()) {
    case QMetaType::Bool:
      if (text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) {
        property.write(object, true);
      } else if (text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0) {
        property.write(object, false);
      }
      return;
    case QMetaType::QString:
      // Writing runs the property's setter even for an equal value, so the comparison spares the
      // object a needless call.
      if (property.read(object).toString() != text) {
        property.write(object, text);
      }
      return;
    default: {
      QVariant number(IniValueRules::ToInteger(text).value_or(0));
      // The parsed number is brought to the property's declared type, for instance a short, before
      // the write; if that conversion fails, the property keeps its value.
      if (number.convert(property.metaType())) {
        property.write(object, number);
      }
      return;
    }
  }
}
