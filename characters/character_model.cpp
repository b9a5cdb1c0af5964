/*
 * Builds a racer's joint objects and mesh parts from a CharacterDefinition and gives access to
 * them afterwards. BuildCharacterModel makes the root, inner body and animator, then
 * AttachCharacterModel creates the joints parent first, and a Builder hangs the parts on them.
 * Meshes and materials come from a CharacterPalette, which returns the same object for equal
 * requests; the body's material is made per model so that its shirt can change alone. The Builder
 * adds each renderer to the model's list, which SetVisible and OnCloned later walk.
 */
#include "characters/character_model.h"

#include <cmath>

#include "engine/animator/animator.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/scene/scene.h"
#include "characters/character_pose.h"

namespace {

/// Every racer is made of a dozen or more of these parts, drawn a few hundred pixels tall at most, so
/// they use coarser spheres and capsules than the scenery's: 16 faces round keep the outline smooth
/// at that size, and the shared meshes keep all racers' parts in one batch each.
std::shared_ptr<engine::Mesh> PartSphere() {
  // Built on the first call and kept, so later calls hand out the same mesh.
  static const std::shared_ptr<engine::Mesh> mesh = engine::Primitives::Sphere(6, 16);
  return mesh;
}
std::shared_ptr<engine::Mesh> PartCapsule() {
  static const std::shared_ptr<engine::Mesh> mesh = engine::Primitives::Capsule(4, 16);
  return mesh;
}

std::shared_ptr<engine::Mesh> MeshOf(CharacterShape shape) {
  switch (shape) {
    case CharacterShape::Sphere: return PartSphere();
    case CharacterShape::Capsule: return PartCapsule();
    case CharacterShape::Box: return engine::Primitives::Box();
    case CharacterShape::Cylinder: return engine::Primitives::Cylinder();
  }
  // Reached only by a value outside the four enumerators.
  return PartSphere();
}

/// The unit primitives are 1 m across; capsules and cylinders are 2 m tall.
engine::Vec3 ScaleOf(CharacterShape shape, engine::Vec3 size) {
  // A capsule with size.y 1 gets a y scale of 0.5, and 2 m times 0.5 gives the wanted 1 m.
  bool tall = shape == CharacterShape::Capsule || shape == CharacterShape::Cylinder;
  return tall ? engine::Vec3{size.x, size.y * 0.5f, size.z} : size;
}

class Builder {
 public:
  Builder(engine::Scene& scene, const CharacterDefinition& def, CharacterPalette& palette,
          std::vector<engine::MeshRenderer*>& renderers)
      : scene_(scene), def_(def), palette_(palette), renderers_(renderers) {}

  // Makes a part with an object of its own under the joint, for eyes and extras that need their
  // own place or rotation. The size becomes that object's scale, and nothing hangs below it to
  // inherit it.
  engine::MeshRenderer& Part(engine::GameObject& joint, const char* name, CharacterShape shape, engine::Vec3 size,
                             std::shared_ptr<engine::Material> material, engine::Vec3 position,
                             engine::Vec3 euler = {}) {
    engine::GameObject& o = scene_.CreateObject(name, &joint.GetTransform());
    o.GetTransform().SetLocalPosition(position);
    o.GetTransform().SetLocalEulerAngles(euler);
    o.GetTransform().SetLocalScale(ScaleOf(shape, size));
    engine::MeshRenderer& r = o.AddComponent<engine::MeshRenderer>(MeshOf(shape), std::move(material));
    renderers_.push_back(&r);
    return r;
  }
  /// The joint's own part, drawn by the joint's object.
  engine::MeshRenderer& Own(engine::GameObject& joint, CharacterShape shape, engine::Vec3 size,
                            std::shared_ptr<engine::Material> material, engine::Vec3 offset) {
    // Size and offset are baked into the mesh because scaling or moving the joint's object would
    // also scale or move the joints and parts below it.
    engine::MeshRenderer& r =
        joint.AddComponent<engine::MeshRenderer>(palette_.Part(shape, size, offset), std::move(material));
    renderers_.push_back(&r);
    return r;
  }
  engine::MeshRenderer& Own(engine::GameObject& joint, const CharacterPartDefinition& part, engine::Vec3 offset) {
    return Own(joint, part.shape, part.size, palette_.Get(part.color), offset);
  }

  /// A limb segment from its joint down to the next one, with round ends that hide the joint.
  void Segment(engine::GameObject& joint, float length, float thickness, engine::Color color) {
    // The capsule reaches half a thickness past both ends. With length 0.3 and thickness 0.1 it is
    // 0.4 tall and centred at -0.15, so it spans from 0.05 above the joint to 0.35 below it.
    Own(joint, CharacterShape::Capsule, {thickness, length + thickness, thickness}, palette_.Get(color),
        {0, -length * 0.5f, 0});
  }

  void Eyes(engine::GameObject& head) {
    if (def_.eyeSize <= 0.0f) return;
    // Half extents of the head. The joint is at the head's underside, so the eye height, measured
    // from the head's centre, gets r.y added below.
    const engine::Vec3 r = def_.head.size * 0.5f;
    for (float side : {-1.0f, 1.0f}) {
      float x = side * def_.eyeSpacing * 0.5f, y = def_.eyeHeight;
      // On the front of the head's surface (an ellipsoid for round heads, a face for the rest).
      float z = r.z;
      if (def_.head.shape == CharacterShape::Sphere) {
        float u = x / r.x, v = y / r.y;
        // Solves the ellipsoid for z. With half extents of 0.25, x 0.1 and y 0.05, u is 0.4 and v
        // 0.2, leaving 0.8 under the root and z at about 0.224. Eyes placed beyond the outline
        // would make it negative; fmax then puts them at z 0.
        z = r.z * std::sqrt(std::fmax(0.0f, 1.0f - u * u - v * v));
      }
      float s = def_.eyeSize;
      Part(head, "Eye", CharacterShape::Sphere, {s, s * 1.2f, s * 0.5f}, palette_.Get(def_.eyeColor),
           {x, r.y + y, z - s * 0.1f});
    }
  }

  void Extra(const CharacterExtraDefinition& e, engine::GameObject& joint) {
    Part(joint, e.name.c_str(), e.part.shape, e.part.size, palette_.Get(e.part.color), e.position, e.rotation);
    // The twin is the reflection across the joint's x = 0 plane: x of the position and the y and z
    // angles change sign. Position 0.1, 0.3, 0 with a z angle of 20 becomes -0.1, 0.3, 0 with -20.
    // Both hang on the same joint, so mirroring an extra on a left hand does not reach the right
    // hand.
    if (e.mirror)
      Part(joint, e.name.c_str(), e.part.shape, e.part.size, palette_.Get(e.part.color),
           {-e.position.x, e.position.y, e.position.z}, {e.rotation.x, -e.rotation.y, -e.rotation.z});
  }

 private:
  engine::Scene& scene_;
  const CharacterDefinition& def_;
  CharacterPalette& palette_;
  std::vector<engine::MeshRenderer*>& renderers_;
};

// The parent of each joint, indexed by the joint's own value; Count marks the root, which goes
// under the rig parent. A parent must come before its children, because the joint loop looks it up
// among the objects already created.
constexpr CharacterJoint kParent[kCharacterJointCount] = {
    CharacterJoint::Count,          CharacterJoint::Pelvis,        CharacterJoint::Chest,
    CharacterJoint::Chest,          CharacterJoint::UpperArmLeft,  CharacterJoint::Chest,
    CharacterJoint::UpperArmRight,  CharacterJoint::Pelvis,        CharacterJoint::UpperLegLeft,
    CharacterJoint::Pelvis,         CharacterJoint::UpperLegRight, CharacterJoint::LowerArmLeft,
    CharacterJoint::LowerArmRight,  CharacterJoint::LowerLegLeft,  CharacterJoint::LowerLegRight};

}  // namespace

std::shared_ptr<engine::Mesh> CharacterPalette::Part(CharacterShape shape, engine::Vec3 size, engine::Vec3 offset) {
  // Matches exact values. Upper and lower segments of both arms have equal size and offset, so all
  // four share one mesh.
  for (const BakedMesh& b : meshes_)
    if (b.shape == shape && b.size == size && b.offset == offset) return b.mesh;
  const std::shared_ptr<engine::Mesh> unit = MeshOf(shape);
  const engine::Vec3 scale = ScaleOf(shape, size);
  // Stretching a slope must turn its normal the other way. For scale 2, 1, 1 the normal 0.707,
  // 0.707, 0 becomes 0.354, 0.707, 0 and, normalized, about 0.447, 0.894, 0. No scale may be 0
  // here.
  const engine::Vec3 inverse = {1.0f / scale.x, 1.0f / scale.y, 1.0f / scale.z};
  std::vector<engine::Vertex> vertices = unit->Vertices();
  for (engine::Vertex& v : vertices) {
    v.position = engine::Scale(v.position, scale) + offset;
    v.normal = engine::Scale(v.normal, inverse).Normalized();  // normals scale inversely
  }
  auto mesh = std::make_shared<engine::Mesh>("character part", std::move(vertices), unit->Indices());
  meshes_.push_back({shape, size, offset, mesh});
  return mesh;
}

// Gives equal colours one material, made on first request. A change to the returned material shows
// on every part that uses it.
std::shared_ptr<engine::Material> CharacterPalette::Get(engine::Color color) {
  for (auto& [c, m] : materials_)
    if (c == color) return m;
  auto m = engine::Material::Create(engine::ShaderKind::Lit, color, "character part");
  materials_.emplace_back(color, m);
  return m;
}

engine::GameObject* CharacterModel::JointObject(CharacterJoint joint) const {
  // The range check comes before the array access, so values outside the table give null too.
  int i = static_cast<int>(joint);
  return i >= 0 && i < kCharacterJointCount ? joints_[static_cast<size_t>(i)] : nullptr;
}

engine::Transform* CharacterModel::Joint(CharacterJoint joint) const {
  engine::GameObject* o = JointObject(joint);
  return o ? &o->GetTransform() : nullptr;
}

const std::shared_ptr<engine::Material>& CharacterModel::BodyMaterial() const {
  // The method returns a reference, so the null case needs an object that outlives the call.
  static const std::shared_ptr<engine::Material> kNone;
  return bodyRenderer_ ? bodyRenderer_->SharedMaterial() : kNone;
}

void CharacterModel::SetShirtTexture(std::shared_ptr<engine::Texture> texture) {
  // Without a body material this does nothing.
  if (const auto& m = BodyMaterial()) m->SetMainTexture(texture ? std::move(texture) : defaultShirt_);
}

std::shared_ptr<engine::Texture> CharacterModel::ShirtTexture() const {
  const auto& m = BodyMaterial();
  return m ? m->MainTexture() : nullptr;
}

void CharacterModel::SetVisible(bool visible) {
  for (engine::MeshRenderer* r : renderers_) r->SetEnabled(visible);
}

void CharacterModel::OnCloned(const engine::CloneMap& map) {
  // The copied pointers are exchanged for their counterparts in the clone. bodyRenderer_ must be
  // mapped before its material is replaced below, or the source racer would get the new material.
  innerBody_ = map.Map(innerBody_);
  for (auto& j : joints_) j = map.Map(j);
  for (auto& r : renderers_) r = map.Map(r);
  bodyRenderer_ = map.Map(bodyRenderer_);
  // A copied racer wears its own shirt: the copy gets its own body material.
  if (bodyRenderer_ && bodyRenderer_->SharedMaterial())
    bodyRenderer_->SetSharedMaterial(std::make_shared<engine::Material>(*bodyRenderer_->SharedMaterial()));
}

CharacterModel& AttachCharacterModel(engine::GameObject& modelObject, const CharacterDefinition& def,
                                     engine::Transform* rigParent, CharacterPalette* palette) {
  // Lives only for this call. The meshes and materials survive through the shared pointers given
  // to the renderers, but are shared only within this one model.
  CharacterPalette ownPalette;
  CharacterPalette& colors = palette ? *palette : ownPalette;
  engine::Scene& scene = modelObject.GetScene();
  CharacterModel& model = modelObject.AddComponent<CharacterModel>();
  model.characterId_ = def.characterId;
  model.name_ = def.name;
  model.rig_ = ComputeCharacterRig(def);
  // Recorded before the fallback on the next line, so a rig placed directly under the model object
  // has a null InnerBody().
  model.innerBody_ = rigParent ? &rigParent->Owner() : nullptr;
  if (!rigParent) rigParent = &modelObject.GetTransform();

  for (int i = 0; i < kCharacterJointCount; ++i) {
    CharacterJoint parent = kParent[i];
    engine::Transform* up = parent == CharacterJoint::Count ? rigParent : model.Joint(parent);
    std::string name(CharacterJointName(static_cast<CharacterJoint>(i)));
    // Turns "pelvis" into "Pelvis"; this relies on joint names being non-empty and starting with a
    // lower-case ASCII letter.
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    engine::GameObject& joint = scene.CreateObject(std::move(name), up);
    joint.GetTransform().SetLocalPosition(model.rig_.restPosition[static_cast<size_t>(i)]);
    model.joints_[static_cast<size_t>(i)] = &joint;
  }

  Builder b(scene, def, colors, model.renderers_);
  auto joint = [&model](CharacterJoint j) -> engine::GameObject& { return *model.JointObject(j); };

  // The body wears the shirt: its own material, white-tinted by default, the shirt as texture.
  auto body = std::make_shared<engine::Material>(engine::ShaderKind::Lit, "character body");
  body->SetColor(def.body.color);
  // Kept in the model so that SetShirtTexture(nullptr) can put it back.
  model.defaultShirt_ = engine::Texture::Solid(def.shirtColor, "shirt " + def.name);
  body->SetMainTexture(model.defaultShirt_);
  // Has to be the first part built, since Renderers() promises the body first.
  model.bodyRenderer_ = &b.Own(joint(CharacterJoint::Chest), def.body.shape, def.body.size, body, {0, def.bodyCenter, 0});

  // Raised by half its height so that the head stands on its joint, which Eyes relies on.
  b.Own(joint(CharacterJoint::Head), def.head, {0, def.head.size.y * 0.5f, 0});
  b.Eyes(joint(CharacterJoint::Head));
  // Each limb is two segments of equal length.
  const float arm = def.armLength * 0.5f, leg = def.legLength * 0.5f;
  for (CharacterJoint j : {CharacterJoint::UpperArmLeft, CharacterJoint::LowerArmLeft, CharacterJoint::UpperArmRight,
                           CharacterJoint::LowerArmRight})
    b.Segment(joint(j), arm, def.armThickness, def.armColor);
  for (CharacterJoint j : {CharacterJoint::UpperLegLeft, CharacterJoint::LowerLegLeft, CharacterJoint::UpperLegRight,
                           CharacterJoint::LowerLegRight})
    b.Segment(joint(j), leg, def.legThickness, def.legColor);
  for (CharacterJoint j : {CharacterJoint::HandLeft, CharacterJoint::HandRight}) b.Own(joint(j), def.hand, {});
  // A foot 0.1 high and 0.25 long is centred 0.05 below the ankle and 0.05 ahead of it, so its top
  // is level with the joint and more of it points forward.
  for (CharacterJoint j : {CharacterJoint::FootLeft, CharacterJoint::FootRight})
    b.Own(joint(j), def.foot, {0, -def.foot.size.y * 0.5f, def.foot.size.z * 0.2f});
  for (const CharacterExtraDefinition& e : def.extras) {
    // The loader rejects unknown joint names; a definition made in code with such a name gets its
    // extra on the head.
    CharacterJoint j = FindCharacterJoint(e.joint);
    b.Extra(e, joint(j == CharacterJoint::Count ? CharacterJoint::Head : j));
  }

  // Added after the model and its joints, because the pose looks up the CharacterModel on this
  // object and takes its joints from it.
  modelObject.AddComponent<CharacterPose>();
  return model;
}

CharacterModel& BuildCharacterModel(engine::Scene& scene, const CharacterDefinition& def, engine::Transform* parent,
                                    std::shared_ptr<const engine::AnimatorController> controller,
                                    CharacterPalette* palette) {
  engine::GameObject& root = scene.CreateObject(def.name, parent);
  engine::GameObject& inner = scene.CreateObject("InnerBody", &root.GetTransform());
  // Must exist before the attach step, whose CharacterPose looks for an Animator on the same
  // object.
  engine::Animator& animator = root.AddComponent<engine::Animator>();
  if (controller) animator.SetController(std::move(controller));
  return AttachCharacterModel(root, def, &inner.GetTransform(), palette);
}
