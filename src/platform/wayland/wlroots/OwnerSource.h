#pragma once
// Where the processes behind a wlroots compositor's toplevels come from. The foreign toplevel
// protocol tells none, so each compositor's own channel is asked, when it has one that tells
// them; this base, the default, knows none and so shows every owner as unknown.

#include <cstdint>
#include <string>

class OwnerSource {
 public:
  OwnerSource() = default;
  virtual ~OwnerSource() = default;
  OwnerSource(const OwnerSource&) = delete;
  OwnerSource& operator=(const OwnerSource&) = delete;

  // A descriptor for the event loop to watch, so that the channel never holds a backlog for an
  // idle program; -1 without one.
  virtual int Descriptor() const { return -1; }
  // Takes what has arrived on it without waiting.
  virtual void ReadArrived() {}
  // A listing starts: the source may connect again or allow itself one fresh question.
  virtual void BeginListing() {}
  // The process of the toplevel with this app id and title; 0 when it cannot be told.
  virtual std::uint32_t PidOf(const std::string& /*appId*/, const std::string& /*title*/) {
    return 0;
  }
};
