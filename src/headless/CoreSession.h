#pragma once
// The session facade on the window's own Monitor: every step runs on the
// core thread (app/CoreThread) as a step of its own, in turn with the
// window's events, and answers through a future, so that a caller on
// another thread (a server's connection, a controller's timer) waits
// there and never on the core thread. The steps are those of a guest
// Session: they address their board and leave the operator's selection,
// boxes, threshold scope and prepared values alone. A step's dialogs are
// answered by the session's headless desktop, never by the window's user;
// the step itself returns an Error saying what failed.
//
// A read while the window's cycle runs is answered by the cycle's next
// reading of its board, completed from a later tick; its time-out is
// checked after every item the core runs.

#include <future>
#include <memory>

#include "app/CoreThread.h"
#include "headless/Session.h"
#include "headless/SessionInternals.h"

namespace kestrav::headless {

class CoreSession {
 public:
  // Built before core.start(m), on the thread that starts it; destroyed
  // after core.stop().
  CoreSession(app::CoreThread& core, context::Monitor& m, const SessionOptions& options = {});
  ~CoreSession();
  CoreSession(const CoreSession&) = delete;
  CoreSession& operator=(const CoreSession&) = delete;

  // Runs `step` on the core thread; the future holds what it hands its
  // completion (at once or later, on the core thread). An urgent step runs
  // before everything queued and even while the core waits for the
  // window's user to answer a dialog. ControlUnavailable when the core is
  // not running or stopped before the step ran.
  template <class T>
  std::future<Result<T>> post(std::function<void(Session&, Completion<T>)> step, bool urgent = false);

  std::future<Result<CellsReading>> readCells(int board, bool start);
  std::future<Result<TempsReading>> readTemps(int board, bool start);
  std::future<Result<FlagsReading>> readFlags(int board);
  std::future<Result<ConfigReading>> readConfig(int board);
  std::future<Result<std::vector<BoardSnapshot>>> readAll();
  std::future<Done> changeConfig(int board, const ConfigChange& change);
  // Urgent: runs before queued work and while a dialog is up.
  std::future<Result<DischargeOffReport>> dischargeOff(bool everyAddress);

 private:
  template <class T>
  struct Answer {
    std::promise<Result<T>> promise;
    bool given = false;
    void give(Result<T> r) {
      if (given) return;
      given = true;
      promise.set_value(std::move(r));
    }
    ~Answer() { give(error(Fault::ControlUnavailable, "the window's core ended before the step was done")); }
  };

  app::CoreThread& core_;
  std::unique_ptr<Session> session_;
};

template <class T>
std::future<Result<T>> CoreSession::post(std::function<void(Session&, Completion<T>)> step, bool urgent) {
  auto answer = std::make_shared<Answer<T>>();
  std::future<Result<T>> future = answer->promise.get_future();
  Session& session = *session_;
  const std::uint64_t posted = core_.postStep(
      [&session, step = std::move(step), answer](context::Monitor&, context::Control*) {
        step(session, [answer](Result<T> r) { answer->give(std::move(r)); });
      },
      &SessionInternals::desktop(session), urgent);
  if (posted == 0) answer->give(error(Fault::ControlUnavailable, "the window's core is not running"));
  return future;
}

}  // namespace kestrav::headless
