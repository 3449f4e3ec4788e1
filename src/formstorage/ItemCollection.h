#pragma once

#include <QMetaProperty>
#include <optional>

class QObject;

// A collection property seen through the meta-object system: the property holds an object with
// the invokable methods Count(), Items(int), Add(), Clear(), BeginUpdate() and EndUpdate(), and
// each item is an object whose published properties are stored one by one.
class ItemCollection {
 public:
  // The collection the property of object holds; nullopt when it holds none.
  static std::optional<ItemCollection> Of(QObject* object, const QMetaProperty& property);

  int Count() const;
  QObject* Items(int index) const;
  void Add() const;
  void Clear() const;
  void BeginUpdate() const;
  void EndUpdate() const;

 private:
  explicit ItemCollection(QObject* collection) : collection_(collection) {}

  void Call(const char* method) const;

  QObject* collection_;
};
