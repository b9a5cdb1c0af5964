#pragma once
// A band that follows a stage's track: the deck of a bend (one mesh instead of a fan of
// overlapping boxes, whose coplanar tops flicker) and its rails. The band is a closed block of
// `width` across and `height` deep whose top lies `top` above the track, its centre `offset` to
// the right of it, from `from` to `to` metres along the track. Side walls stay upright; the track's
// slope carries the band up and down.

#include <memory>

#include "engine/render/mesh.h"
#include "engine/spline/spline.h"

struct TrackStripShape {
  float width = 4.0f;
  float height = 0.6f;
  float top = 0.0f;
  float offset = 0.0f;
  float from = 0.0f;
  /// Metres along the track; below 0 = the track's end.
  float to = -1.0f;
};

/// Longest step between two cross-sections: fine enough that a 4 m deck on a 6 m radius looks
/// round and its chord stays within 2 cm of the arc.
inline constexpr float kTrackStripStep = 0.25f;

/// The band in the track's own space (the stage's), or null when its stretch is empty.
std::shared_ptr<engine::Mesh> BuildTrackStripMesh(const engine::Spline& track, const TrackStripShape& shape);
