/*
 * Wraps one owned Session so that each request becomes a step posted to the core thread, answered
 * through a future. Each step reaches its Session through post, which keeps the future's promise
 * in a shared Answer that the completion fills. If the step is dropped without ever calling its
 * completion, the Answer's destructor fills the promise with ControlUnavailable. The constructor
 * hooks the session's time-out check onto every item the core runs, and the destructor removes
 * that hook.
 */
#include "headless/CoreSession.h"

namespace kestrav::headless {

CoreSession::CoreSession(app::CoreThread& core, context::Monitor& m, const SessionOptions& options)
    : core_(core), session_(std::make_unique<Session>(m, options)) {
  // The hook holds the Session's raw pointer, and the destructor clears the hook before session_
  // is destroyed.
  core_.afterEach([s = session_.get()](context::Monitor&) { s->expireWaits(); });
}

// The core has stopped by now (see the header): nothing runs the hook any more.
CoreSession::~CoreSession() { core_.afterEach({}); }

std::future<Result<CellsReading>> CoreSession::readCells(int board, bool start) {
  return post<CellsReading>(
      [board, start](Session& s, Completion<CellsReading> done) { s.readCells(board, start, std::move(done)); });
}

std::future<Result<TempsReading>> CoreSession::readTemps(int board, bool start) {
  return post<TempsReading>(
      [board, start](Session& s, Completion<TempsReading> done) { s.readTemps(board, start, std::move(done)); });
}

std::future<Result<FlagsReading>> CoreSession::readFlags(int board) {
  return post<FlagsReading>([board](Session& s, Completion<FlagsReading> done) { s.readFlags(board, std::move(done)); });
}

std::future<Result<ConfigReading>> CoreSession::readConfig(int board) {
  // readConfig, changeConfig and dischargeOff answer within the step from a returned value. The
  // other reads hand their completion to the Session, which may call it from a later tick.
  return post<ConfigReading>([board](Session& s, Completion<ConfigReading> done) { done(s.readConfig(board)); });
}

std::future<Result<std::vector<BoardSnapshot>>> CoreSession::readAll() {
  return post<std::vector<BoardSnapshot>>(
      [](Session& s, Completion<std::vector<BoardSnapshot>> done) { s.readAll(std::move(done)); });
}

std::future<Done> CoreSession::changeConfig(int board, const ConfigChange& change) {
  return post<void>([board, change](Session& s, Completion<void> done) { done(s.changeConfig(board, change)); });
}

std::future<Result<DischargeOffReport>> CoreSession::dischargeOff(bool everyAddress) {
  // The trailing true makes this the only urgent step here.
  return post<DischargeOffReport>(
      [everyAddress](Session& s, Completion<DischargeOffReport> done) { done(s.dischargeOff(everyAddress)); }, true);
}

}  // namespace kestrav::headless
