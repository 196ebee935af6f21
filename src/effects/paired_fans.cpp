#include "effects/paired_fans.h"

#include "effects/program.h"

namespace vgademo {

void RunPairedFans(Program& program) { RunPlaceholder(program); }

}  // namespace vgademo
