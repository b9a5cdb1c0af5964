/*
 * Decides, frame by frame, whether the finger leading the bonus crowd is down. Begin gathers the
 * obstacles of the placed stages into rows ordered by depth and resets the progress. WantsHold
 * then measures the extent of the waiting racers, moves on past rows they have left behind and
 * runs a small state machine for the next one. Begin has to run once the stages are placed, and
 * WantsHold once a frame, because its timers count in dt.
 */
#include "drivers/bonus_player.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "bonus/position_finder.h"
#include "engine/core/random.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "levels/level_manager.h"
#include "levels/stage_script.h"
#include "levels/stage_tags.h"

namespace {

void CollectObstacles(engine::Transform& t, std::vector<std::pair<float, engine::GameObject*>>& out) {
  if (t.Owner().CompareTag(Tags::Obstacle)) out.emplace_back(t.Position().z, &t.Owner());
  for (engine::Transform* child : t.Children()) CollectObstacles(*child, out);
}

}  // namespace

BonusPlayer::BonusPlayer() {
  rows_.reserve(kRoom);
  obstacles_.reserve(kRoom);
  found_.reserve(kRoom);
}

void BonusPlayer::Begin() {
  rows_.clear();
  obstacles_.clear();
  found_.clear();
  next_ = 0;
  watch_ = Watch::Approaching;
  if (LevelManager* levels = LevelManager::Instance.Get())
    for (int i = 0; i < levels->StageCountPlaced(); ++i)
      if (StageScript* s = levels->GetStage(i)) CollectObstacles(s->GetTransform(), found_);
  // Merging compares each obstacle with the newest row only, and a row is one contiguous range of
  // obstacles_, so both need depth order.
  std::sort(found_.begin(), found_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [z, object] : found_) {
    // Depth is measured from the row's first obstacle, not its latest: depths 10.0, 11.2 and 11.8
    // give a row of two at 10.0 and a new row at 11.8.
    if (rows_.empty() || z - rows_.back().z > kRowMerge) rows_.push_back(Row{z, obstacles_.size(), 0});
    obstacles_.emplace_back(object);
    ++rows_.back().count;
  }
}

bool BonusPlayer::RowClear(const Row& row, float minX, float maxX, float feet) const {
  for (size_t i = row.first; i < row.first + row.count; ++i) {
    engine::GameObject* o = obstacles_[i].Get();
    if (!o || !o->ActiveInHierarchy()) continue;
    engine::Vec3 p = o->GetTransform().Position();
    bool aside = p.x < minX - kClearSide || p.x > maxX + kClearSide;
    if (!aside && p.y - feet < kClearHeight) return false;
  }
  return true;
}

bool BonusPlayer::WantsHold(float dt) {
  PositionFinder* finder = PositionFinder::instance.Get();
  if (!finder) return false;
  constexpr float kFar = std::numeric_limits<float>::max();
  float front = -kFar, back = kFar, minX = kFar, maxX = -kFar, feet = 0.0f;
  for (const BonucActor& a : finder->players)
    if (a.playerState == BonucActor::ActorState::waiting)
      if (engine::GameObject* racer = a.player.Get()) {
        engine::Vec3 p = racer->GetTransform().Position();
        front = std::max(front, p.z);
        back = std::min(back, p.z);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        feet = p.y;
      }
  // Nobody to lead: the racers on their way walk by themselves.
  if (back > front) return false;
  // The rearmost waiting racer decides, so a row at depth 10 is done once that racer is beyond
  // 11.2.
  while (next_ < rows_.size() && back > rows_[next_].z + kPastRow) {
    ++next_;
    watch_ = Watch::Approaching;
  }
  if (next_ >= rows_.size()) return true;
  const Row& row = rows_[next_];
  bool clear = RowClear(row, minX, maxX, feet);
  switch (watch_) {
    case Watch::Approaching:
      if (front < row.z - kStopShort) return true;
      watched_ = 0.0f;
      // Starting from the current state means a row already clear on arrival must close and open
      // again, or outlast kPatience, before the player goes.
      wasClear_ = clear;
      if (engine::Random::Value() < kRushChance) {
        watch_ = Watch::Going;
        return true;
      }
      // Drawn only when the rush draw failed, so about 0.9 * 0.3 = 27% of rows are misjudged.
      if (engine::Random::Value() < kMisjudgeChance) {
        watch_ = Watch::Misjudged;
        left_ = engine::Random::Range(kMinWatch, kMaxWatch);
      } else {
        watch_ = Watch::Judging;
      }
      return false;
    case Watch::Judging:
      watched_ += dt;
      // The obstacles have just swept out of the crowd's way (or never come): react and go.
      if ((clear && !wasClear_) || watched_ > kPatience) {
        watch_ = Watch::Reacting;
        left_ = engine::Random::Range(kMinReaction, kMaxReaction);
      }
      wasClear_ = clear;
      return false;
    case Watch::Misjudged:
    case Watch::Reacting:
      left_ -= dt;
      if (left_ <= 0.0f) watch_ = Watch::Going;
      return watch_ == Watch::Going;
    case Watch::Going:
      // Holds until the loop above moves on to the next row.
      return true;
  }
  return true;
}
