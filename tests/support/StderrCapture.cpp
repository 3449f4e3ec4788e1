/*
 * Points the standard error descriptor at a temporary file and back again, which catches all
 * writers in the process.
 */
#include "StderrCapture.h"

#include <unistd.h>

#include <QFile>
#include <cstdio>

StderrCapture::StderrCapture() {
  if (!file_.open()) return;
  std::fflush(stderr);
  saved_ = ::dup(STDERR_FILENO);
  if (saved_ >= 0 && ::dup2(file_.handle(), STDERR_FILENO) < 0) {
    ::close(saved_);
    saved_ = -1;
  }
}

StderrCapture::~StderrCapture() {
  if (saved_ < 0) return;
  std::fflush(stderr);
  ::dup2(saved_, STDERR_FILENO);
  ::close(saved_);
  // What was said stays in the test's own output.
  std::fputs(Text().constData(), stderr);
}

QByteArray StderrCapture::Text() {
  std::fflush(stderr);
  // Opened anew for a read position of its own: file_ shares its offset with stderr.
  QFile read(file_.fileName());
  return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
}
