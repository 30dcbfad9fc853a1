#pragma once
// The window's thread of a core-thread test: keeps what the core hands over
// (a dialog to show, a call to make) until the test runs it, so that every
// order is the test's choice.

#include <deque>
#include <functional>
#include <mutex>

#include "app/CoreThread.h"

namespace kestrav::test {

class HeldWindow : public app::WindowThread {
 public:
  void run(std::function<void()> call) override {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(std::move(call));
  }
  void modelPublished() override {}

  std::size_t held() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_.size();
  }
  void runHeld() {
    std::deque<std::function<void()>> calls;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      calls.swap(calls_);
    }
    for (auto& c : calls) c();
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> calls_;
};

}  // namespace kestrav::test
