#include "effects/four_fans.h"

#include "effects/program.h"

namespace vgademo {

void RunFourFans(Program& program) { RunPlaceholder(program); }

}  // namespace vgademo
