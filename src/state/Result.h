#pragma once
// What a step, a parser or a file operation gives back beyond the window's
// own routines: the value it produced, or an Error that says why not. The
// one convention for such code; success reads as success:
//
//   Result<CellsReading> r = session.readCells(0, true);
//   if (!r.ok()) return r.error();
//   use(r->volts);
//
//   Done d = session.writeConfig(0, false);
//   if (!d.ok()) report(d.error().text);
//
// The window's routines keep the window's own conventions (flags and
// message boxes); this is for what stands beside them.

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace kestrav {

enum class Fault {
  OutOfRange,          // a value the window would not take; `text` says which
  Io,                  // a file or device that cannot be opened, read or written
  BridgeRefused,       // the bridge does not name the chip; `text` is what it answered
  BridgeLost,          // the bridge stopped naming the chip: every later step fails so
  BridgeUnavailable,   // the port could not be opened (the system's reason)
  PecGaveUp,           // a read threw away every attempt; board, command and both PECs
  BoardAbsent,         // ... every attempt heard nothing at the board's address (all 0xFF)
  ConfigMismatch,      // the configuration read back differs from what was written
  NotTaken,            // the stack, a file or the set-up did not take what was asked
  ControlUnavailable,  // the control is hidden or disabled, or the operator holds edits
  Locked,              // another client holds the instrument
};

struct Error {
  Fault kind = Fault::NotTaken;
  std::string text;
  // Of a read that gave up (PecGaveUp, BoardAbsent): the board (from 0),
  // the command ("RDCFG", "RDCV", "RDFLG", "RDTMP"), the last reply's PEC
  // and the one computed over its bytes, and how many attempts were made.
  int board = 0;
  std::string command;
  int received = 0, computed = 0, attempts = 0;
};

inline Error error(Fault kind, std::string text) {
  Error e;
  e.kind = kind;
  e.text = std::move(text);
  return e;
}

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Error e) : v_(std::in_place_index<1>, std::move(e)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const Error& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

// A step with nothing to give back but whether it was done.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error e) : e_(std::move(e)) {}

  bool ok() const { return !e_; }
  explicit operator bool() const { return ok(); }
  const Error& error() const { return *e_; }

 private:
  std::optional<Error> e_;
};
using Done = Result<void>;

}  // namespace kestrav
