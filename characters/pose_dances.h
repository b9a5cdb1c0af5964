/*
 * Maps a loop phase t in [0, 1] to a pose, with whole cycles per loop so that t = 0 and t = 1
 * match.
 */
#pragma once
// The twenty dances by "DanceId": 0 … 14 celebrate a finish, 15 … 19 mourn a lost race.

#include "characters/pose_library.h"

namespace Poses {

void Dance0(float t, const PoseInputs& in, Pose& p);
void Dance1(float t, const PoseInputs& in, Pose& p);
void Dance2(float t, const PoseInputs& in, Pose& p);
void Dance3(float t, const PoseInputs& in, Pose& p);
void Dance4(float t, const PoseInputs& in, Pose& p);
void Dance5(float t, const PoseInputs& in, Pose& p);
void Dance6(float t, const PoseInputs& in, Pose& p);
void Dance7(float t, const PoseInputs& in, Pose& p);
void Dance8(float t, const PoseInputs& in, Pose& p);
void Dance9(float t, const PoseInputs& in, Pose& p);
void Dance10(float t, const PoseInputs& in, Pose& p);
void Dance11(float t, const PoseInputs& in, Pose& p);
void Dance12(float t, const PoseInputs& in, Pose& p);
void Dance13(float t, const PoseInputs& in, Pose& p);
// At t = 0.125 the jump peaks: arms 165 forward and 45 out, hipsOffset.y at 0.3.
void Dance14(float t, const PoseInputs& in, Pose& p);
void Dance15(float t, const PoseInputs& in, Pose& p);
void Dance16(float t, const PoseInputs& in, Pose& p);
void Dance17(float t, const PoseInputs& in, Pose& p);
void Dance18(float t, const PoseInputs& in, Pose& p);
// Sets only some channels and, unlike the others, doesn't start from Stand(), so p must arrive
// freshly reset; ground then stays 0 and hipsOffset.y = -0.85 alone seats the pelvis.
void Dance19(float t, const PoseInputs& in, Pose& p);

}  // namespace Poses
