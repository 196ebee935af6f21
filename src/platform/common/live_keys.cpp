#include "platform/common/live_keys.h"

namespace vgademo {

void LiveKeys::FillTypeAhead(TypeAhead& typeAhead) {
  // Keys wait here only while no poll runs, so the full buffer drops them
  // just as it would have when they came.
  while (const auto key = pending_.Pop()) {
    if (typeAhead.Push(*key) && key->character == kEscapeCode) escapeQueued_ = true;
  }
  translator_.ForgetEscape();
}

}  // namespace vgademo
