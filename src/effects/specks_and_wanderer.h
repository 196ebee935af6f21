#pragma once

namespace vgademo {

struct Stage;

// Effect 4's variables that are not common cells. speckCount carries over to
// the next run, so its first wanderer comes after 200 minus that many specks.
struct SpecksAndWandererOwn {
  float speckCount = 0;
  float wandererX = 0;
  float wandererY = 0;
  float wandererHeading = 0;
};

// Runs until a keyboard poll finds a key; returns with it in lastKey.
void RunSpecksAndWanderer(Stage& stage, SpecksAndWandererOwn& own);

}  // namespace vgademo
