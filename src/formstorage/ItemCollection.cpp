/*
 * Reaches a collection object by method name, without knowing its C++ class. Of checks the
 * property and the method signatures before it builds the wrapper, and the other methods rely on
 * that check. The wrapper holds a bare pointer, so the collection must outlive it.
 */
#include "formstorage/ItemCollection.h"

#include <QMetaMethod>
#include <QObject>
#include <QVariant>
#include <array>

std::optional<ItemCollection> ItemCollection::Of(QObject* object, const QMetaProperty& property) {
  if (!property.isValid() || !property.isReadable() ||
      !(property.metaType().flags() & QMetaType::PointerToQObject)) {
    return std::nullopt;
  }
  QObject* collection = property.read(object).value<QObject*>();
  if (collection == nullptr) {
    return std::nullopt;
  }
  const QMetaObject* meta = collection->metaObject();
  static constexpr std::array<const char*, 6> kMethods{"Count()", "Items(int)",    "Add()",
                                                       "Clear()", "BeginUpdate()", "EndUpdate()"};
  // The lookup compares whole signatures, parameter types included, but not return types; Items
  // checks its own.
  for (const char* method : kMethods) {
    if (meta->indexOfMethod(method) < 0) {
      return std::nullopt;
    }
  }
  return ItemCollection(collection);
}

int ItemCollection::Count() const {
  int count = 0;
  // The count stays 0 if the call fails, so a failure looks like an empty collection.
  QMetaObject::invokeMethod(collection_, "Count", Qt::DirectConnection, Q_RETURN_ARG(int, count));
  return count;
}

QObject* ItemCollection::Items(int index) const {
  const QMetaObject* meta = collection_->metaObject();
  const QMetaMethod method = meta->method(meta->indexOfMethod("Items(int)"));
  if (!(method.returnMetaType().flags() & QMetaType::PointerToQObject)) {
    return nullptr;
  }
  // The item comes back as the pointer type the collection declares. The argument is of the same
  // untyped kind as the return (Qt 6.5's Q_ARG gives another kind, which does not mix with it).
  QVariant item(method.returnMetaType());
  // The call writes the pointer straight into item's storage, and reads index through its address;
  // being direct, it has finished with both before this function returns.
  if (!method.invoke(collection_, Qt::DirectConnection,
                     QGenericReturnArgument(method.typeName(), item.data()),
                     QGenericArgument("int", &index))) {
    return nullptr;
  }
  return item.value<QObject*>();
}

void ItemCollection::Call(const char* method) const {
  QMetaObject::invokeMethod(collection_, method, Qt::DirectConnection);
}

void ItemCollection::Add() const {
  Call("Add");
}
void ItemCollection::Clear() const {
  Call("Clear");
}
void ItemCollection::BeginUpdate() const {
  Call("BeginUpdate");
}
void ItemCollection::EndUpdate() const {
  Call("EndUpdate");
}
