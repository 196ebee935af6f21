#include "effects/diagonal_squares.h"

#include "effects/program.h"

namespace vgademo {

void RunDiagonalSquares(Program& program) { RunPlaceholder(program); }

}  // namespace vgademo
