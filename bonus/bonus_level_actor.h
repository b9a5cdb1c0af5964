#pragma once
// The racer component of the bonus crowd. It is the shared racer base as it stands: the bonus
// level's driver moves these racers, and the base already keeps a knocked-out one down there.

#include "race/actor_controller_base.h"

class BonusLevelActor : public ActorControllerBase {};
