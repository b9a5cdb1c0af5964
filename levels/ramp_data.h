#pragma once
// A recorded ramp slide: one point per physics step of the recording, in the local frame of the
// recording component. The ramp ride replays it one point per frame. Stored as content
// (content/ramps/*.json, see docs/stages.md).

#include <string>
#include <vector>

#include "engine/json/result.h"
#include "levels/point_data.h"

class RampData {
 public:
  std::vector<PointData> movePoints;

  /// Replaces the points with those of `points`, in order.
  void UpdateMovePoints(const std::vector<PointData>& points) { movePoints = points; }

  /// Reads a recording file; an error names the file and the field.
  static engine::Result<RampData> LoadFile(const std::string& path);
  static engine::Result<RampData> Parse(const std::string& text, const std::string& file);
  /// The file text of this recording.
  std::string ToJson() const;
};
