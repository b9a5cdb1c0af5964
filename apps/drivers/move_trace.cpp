/*
 * Turns a racer's move events into trace lines: the callback that Watch subscribes formats the
 * event and the racer's state at that moment as JSON fields, without enclosing braces, for the
 * sink. The callbacks capture this object, so it has to stay in place while subs_ holds them.
 */
#include "drivers/move_trace.h"

#include <fmt/format.h>

#include "levels/stage_script.h"
#include "race/actor_controller_base.h"

namespace {

const char* EventName(MoveEvent event) {
  switch (event) {
    case MoveEvent::Started: return "ride_started";
    case MoveEvent::Ended: return "ride_ended";
    case MoveEvent::Caught: return "swing_caught";
    case MoveEvent::Missed: return "swing_missed";
  }
  return "ride";
}

}  // namespace

void MoveTrace::Watch(ActorControllerBase& racer) {
  engine::Ref<ActorControllerBase> ref(&racer);
  subs_.push_back(racer.onMoveEvent.Subscribe([this, ref](MoveType type, MoveEvent event) {
    // The racer is looked up again at each event; one that is gone writes nothing.
    ActorControllerBase* r = ref.Get();
    if (!r || !sink_) return;
    StageScript* stage = r->CurrentStage();
    engine::Vec3 p = r->WorldPosition();
    sink_(EventName(event),
          fmt::format("\"racer\":\"{}\",\"player\":{},\"move\":\"{}\",\"stageId\":{},\"distance\":{:.3f},"
                      "\"position\":[{:.3f},{:.3f},{:.3f}]",
                      r->playerData.name, r->IsPlayer(), MoveTypeName(type), stage ? stage->stageId : -1,
                      r->CurrentDistanceInStage(), p.x, p.y, p.z));
  }));
}
