// Session::discover, in a file of its own beside the session's other steps.

#include "headless/Session.h"

#include <algorithm>

#include "commands/Identification.h"

namespace kestrav::headless {

using commands::AddressAnswer;
using commands::AddressFinding;

Result<std::vector<AddressFinding>> Session::discover(bool adopt) {
  if (Done d = usable(); !d) return d.error();
  std::vector<AddressFinding> found = commands::discoverAddresses(m_);
  const bool heardNothing = std::all_of(found.begin(), found.end(),
                                        [](const AddressFinding& f) { return f.answer == AddressAnswer::Silent; });
  // Sixteen silent addresses may be a bridge that is gone rather than an
  // empty bus: asked as a read that heard nothing asks, with the same end.
  if (heardNothing && !commands::bridgeStillThere(m_)) {
    if (const Done& opened = m_.link.lastOpen(); !opened) return opened.error();
    return usable().error();
  }
  if (!adopt) return found;

  const std::vector<int> valid = commands::validAddresses(found);
  const auto count = static_cast<int>(valid.size());
  if (count == 0) return error(Fault::NotTaken, "no address answered with a valid PEC: the stack was left as it was");
  if (count > state::kBoards)
    return error(Fault::NotTaken, std::to_string(count) + " addresses answered with a valid PEC, more than the " +
                                      std::to_string(state::kBoards) + " boards of a stack: the stack was left as it was");
  const int selected = m_.stack.BRDnumber;
  if (Done d = setBoards(count); !d) return d.error();
  for (int b = 0; b < count; ++b)
    if (Done d = setAddress(b, valid[static_cast<std::size_t>(b)]); !d) return d.error();
  if (Done d = selectBoard(std::min(selected, m_.stack.CARDSTACK)); !d) return d.error();
  if (Done d = afterStep(); !d) return d.error();
  return found;
}

}  // namespace kestrav::headless
