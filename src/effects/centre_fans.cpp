#include "effects/centre_fans.h"

#include "effects/program.h"

namespace vgademo {

void RunCentreFans(Program& program) { RunPlaceholder(program); }

}  // namespace vgademo
