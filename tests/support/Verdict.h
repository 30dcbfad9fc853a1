#pragma once
// A step's outcome as one text a test can compare: "done" when it succeeded,
// else its fault's text.

#include <string>

#include "state/Result.h"

namespace kestrav::test {

template <class T>
std::string verdict(const Result<T>& r) {
  return r.ok() ? std::string("done") : r.error().text;
}

}  // namespace kestrav::test
