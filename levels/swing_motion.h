#pragma once
// What the swing ride reads of the swing it hangs on: how far the swing has turned from its start
// angle (0) towards its destination angle (1), linear in between and beyond. The component that
// rocks a swing implements it; the ride finds it among the parents of the bar it caught.

class SwingMotion {
 public:
  virtual float GetSwingPosition() const = 0;

 protected:
  ~SwingMotion() = default;
};
