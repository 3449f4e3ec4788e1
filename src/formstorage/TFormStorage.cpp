#include "formstorage/TFormStorage.h"

TFormStorage::TFormStorage(QWidget* parent) : QWidget(parent) { hide(); }

TFormStorage::~TFormStorage() = default;
