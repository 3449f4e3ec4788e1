#pragma once

#include <QMetaProperty>
#include <QString>
#include <optional>
#include <vector>

class QObject;

// The published properties of a component as the settings file sees them, through the
// meta-object system: integers in decimal, enumerations and Booleans by the identifier of their
// value, texts as they are.
class PublishedProperties {
 public:
  // The property whose name equals name without regard to letter case; an invalid property when
  // the object has none.
  static QMetaProperty Find(const QObject* object, const QString& name);
  // The property's name as the settings file carries it: as declared, with the capital first
  // letter of the component library's names (the toolkit's own properties begin in lower case:
  // "text" is stored as "Text").
  static QString KeyName(const QMetaProperty& property);
  // Every published property of the object's own classes (not QObject's), in the order of their
  // names compared without letter case.
  static std::vector<QMetaProperty> Published(const QObject* object);
  // Whether values of the property can be stored: integers, enumerations, Booleans and texts.
  static bool Storable(const QMetaProperty& property);
  // The property's value as written to the file; nullopt for a property that cannot be stored.
  static std::optional<QString> Format(const QObject* object, const QMetaProperty& property);
  // Applies a value read from the file (already stripped): an integer property takes the text as
  // an integer, 0 when it is none; an enumeration or Boolean the value whose identifier equals
  // the text without regard to letter case, and stays unchanged when none does; a text property
  // the text, set only when it differs from the current one.
  static void Apply(QObject* object, const QMetaProperty& property, const QString& text);
};
