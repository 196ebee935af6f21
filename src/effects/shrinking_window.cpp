#include "effects/shrinking_window.h"

#include "effects/program.h"

namespace vgademo {

void RunShrinkingWindow(Program& program) { RunPlaceholder(program); }

}  // namespace vgademo
