#include "engine/app/engine.h"
int main() {
  engine::Engine e;
  e.RunFrames(600);
  return 0;
}
