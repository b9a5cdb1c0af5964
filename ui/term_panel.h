#pragma once
// The terms overlay: shown at launch until the player accepts the terms once ("AcceptTerm" = 1);
// its second button opens the policy page in the browser. Nothing in the game waits for it.

#include "engine/scene/component.h"

namespace DataScripts {

class TermPanel : public engine::Component {
 public:
  void Start() override;
  void Accept();
  void Term();
};

}  // namespace DataScripts
