#pragma once
// The common cells: variables that several effects share under the roles each
// gives them. Every effect binds its role names to these in one place, so
// what one effect leaves here for the next is plain to see. All start at 0 and
// are never reset.

namespace vgademo {

struct Cells {
  float cellA = 0;
  float cellB = 0;
  float cellC = 0;
  float cellD = 0;
  float cellE = 0;
  float cellF = 0;
  float cellG = 0;
  float cellH = 0;
  float cellI = 0;
  float cellJ = 0;
  float cellK = 0;
  float cellL = 0;
  float cellM = 0;
  float cellN = 0;
  float cellO = 0;
  float cellP = 0;
  float cellQ = 0;
  float cellR = 0;
  float cellS = 0;
  float cellT = 0;
  float cellU = 0;
  float cellV = 0;
  float cellW = 0;
  float cellX = 0;
  float cellZ = 0;
  float cellAA = 0;
};

// The cells by name, in report order.
struct CellField {
  const char* name;
  float Cells::*member;
};
inline constexpr CellField kCellFields[] = {
    {"cellA", &Cells::cellA},
    {"cellB", &Cells::cellB},
    {"cellC", &Cells::cellC},
    {"cellD", &Cells::cellD},
    {"cellE", &Cells::cellE},
    {"cellF", &Cells::cellF},
    {"cellG", &Cells::cellG},
    {"cellH", &Cells::cellH},
    {"cellI", &Cells::cellI},
    {"cellJ", &Cells::cellJ},
    {"cellK", &Cells::cellK},
    {"cellL", &Cells::cellL},
    {"cellM", &Cells::cellM},
    {"cellN", &Cells::cellN},
    {"cellO", &Cells::cellO},
    {"cellP", &Cells::cellP},
    {"cellQ", &Cells::cellQ},
    {"cellR", &Cells::cellR},
    {"cellS", &Cells::cellS},
    {"cellT", &Cells::cellT},
    {"cellU", &Cells::cellU},
    {"cellV", &Cells::cellV},
    {"cellW", &Cells::cellW},
    {"cellX", &Cells::cellX},
    {"cellZ", &Cells::cellZ},
    {"cellAA", &Cells::cellAA},
};

}  // namespace vgademo
