/*
 * Checks how a camera turns the renderers of a scene into batches and instances: what merges, what
 * stays apart, the draw order and what is left out. A test places objects through Add, then calls
 * Build, which refills the fixture's single list and returns a reference to it. Batches carry a
 * first index and a count into one shared instance array, so the checks go from a batch to its
 * instances to read colours and positions.
 */
#include "render/draw_list.h"

#include <gtest/gtest.h>

#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/sprite_renderer.h"
#include "support/scene_test.h"

namespace {

using namespace engine;

class DrawListTest : public testsupport::SceneTest {
 protected:
  // Made in the constructor, so the scene already holds this camera before a test body adds its
  // objects.
  DrawListTest() {
    GameObject& cam = Create("camera");
    camera_ = &cam.AddComponent<Camera>();  // at the origin looking along +z
  }
  // Returns the new renderer so that a test can disable it or reach its owner. A null mesh is
  // passed on as it is, which the culling test uses.
  MeshRenderer& Add(const char* name, Vec3 pos, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat) {
    GameObject& o = Create(name);
    o.GetTransform().SetPosition(pos);
    return o.AddComponent<MeshRenderer>(std::move(mesh), std::move(mat));
  }
  // The reference is to list_ itself, so a second Build also changes what an earlier reference
  // shows.
  const DrawList& Build() {
    list_.Build(*camera_, 9.0f / 16.0f);
    return list_;
  }

  Camera* camera_;
  DrawList list_;
};

TEST_F(DrawListTest, OpaqueRenderersOfOneMeshAndMaterialBecomeOneBatch) {
  // Red and blue differ only in colour: one batch, each instance tinted with its material's colour.
  auto red = Material::Create(ShaderKind::Lit, {1, 0, 0}), blue = Material::Create(ShaderKind::Lit, {0, 0, 1});
  // Five red boxes at depths 10 to 14; the blue one at 11 falls among them, so merging can't
  // depend on equal materials being neighbours in depth.
  for (int i = 0; i < 5; ++i) Add("red box", {0, 0, 10.0f + static_cast<float>(i)}, Primitives::Box(), red);
  Add("blue box", {0, 0, 11}, Primitives::Box(), blue);
  Add("red ball", {0, 0, 12}, Primitives::Sphere(), red);
  Add("red box 2", {1, 0, 14}, Primitives::Box(), red);
  const DrawList& l = Build();
  // Eight objects, two meshes: the boxes (5 + 1 + 1 = 7) form one batch and the ball the other.
  ASSERT_EQ(l.Batches().size(), 2u);
  int total = 0, blues = 0;
  for (const Batch& b : l.Batches()) {
    total += static_cast<int>(b.count);
    EXPECT_FALSE(b.transparent);
    EXPECT_TRUE(b.colorPerInstance);
    // Finding the box batch by pointer relies on Primitives::Box() handing out the same mesh on
    // every call.
    if (b.mesh != Primitives::Box().get()) continue;
    EXPECT_EQ(b.count, 7u);
    for (uint32_t i = b.first; i < b.first + b.count; ++i) {
      const float* c = l.Instances()[i].color;
      EXPECT_TRUE((c[0] == 1 && c[2] == 0) || (c[0] == 0 && c[2] == 1)) << "instance " << i;
      blues += c[2] == 1;
    }
  }
  EXPECT_EQ(blues, 1);
  EXPECT_EQ(total, 8);
  EXPECT_EQ(l.Instances().size(), 8u);
}

TEST_F(DrawListTest, MaterialsThatDifferInMoreThanColourKeepTheirOwnBatches) {
  auto plain = Material::Create(ShaderKind::Lit, {1, 0, 0});
  auto textured = Material::Create(ShaderKind::Lit, {0, 1, 0});
  textured->SetMainTexture(Texture::Solid(engine::Color::White()));
  auto unlit = Material::Create(ShaderKind::Unlit, {1, 0, 0});
  // Water reads "_Color" as its far colour, not as a factor: never merged, never tinted.
  auto water = Material::Create(ShaderKind::Water, {0, 0, 1}), water2 = Material::Create(ShaderKind::Water, {0, 1, 1});
  Add("plain", {0, 0, 10}, Primitives::Box(), plain);
  Add("textured", {0, 0, 11}, Primitives::Box(), textured);
  Add("unlit", {0, 0, 12}, Primitives::Box(), unlit);
  Add("water", {0, 0, 13}, Primitives::Box(), water);
  Add("water 2", {0, 0, 14}, Primitives::Box(), water2);
  // All five share the box mesh, so only the material can part them: a texture, another shader, or
  // two waters that differ in nothing but colour.
  EXPECT_EQ(Build().Batches().size(), 5u);
  for (const Batch& b : Build().Batches()) {
    if (b.material->Shader() != ShaderKind::Water) continue;
    EXPECT_FALSE(b.colorPerInstance);
    EXPECT_EQ(Build().Instances()[b.first].color[0], 1.0f);  // white: the shader takes the colour
  }
  // A texture set later parts the materials again; a colour change does not.
  plain->SetMainTexture(textured->MainTexture());
  plain->SetColor({0, 1, 0});
  // Plain and textured now agree in shader and texture, so their boxes merge: five batches become
  // four, with the unlit box and each water still alone.
  EXPECT_EQ(Build().Batches().size(), 4u);
}

TEST_F(DrawListTest, TransparentDrawsComeAfterOpaqueFromFarToNear) {
  auto glass = Material::Create(ShaderKind::Lit, {1, 1, 1})->TransparentVariant(0.5f);
  auto solid = Material::Create(ShaderKind::Lit, {1, 1, 1});
  Add("near", {0, 0, 5}, Primitives::Box(), glass);
  Add("far", {0, 0, 30}, Primitives::Box(), glass);
  // The ball lies between the two glass boxes in depth. Merging those boxes would draw both before
  // or both after it and break the far-to-near order, so three glass batches are needed.
  Add("middle", {0, 0, 12}, Primitives::Sphere(), glass);
  Add("solid", {0, 0, 50}, Primitives::Box(), solid);
  const DrawList& l = Build();
  ASSERT_EQ(l.Batches().size(), 4u);
  EXPECT_FALSE(l.Batches()[0].transparent);
  // Instance z positions (matrix translation) in draw order.
  std::vector<float> z;
  // Batch 0 is the opaque box, so the glass starts at 1. Four objects in four batches means one
  // instance each, and the first is enough.
  for (size_t i = 1; i < 4; ++i) z.push_back(l.Instances()[l.Batches()[i].first].model[14]);
  EXPECT_EQ(z, (std::vector<float>{30, 12, 5}));
}

TEST_F(DrawListTest, SpriteSortingOrderBeatsDistance) {
  GameObject& a = Create("behind but on top");
  a.GetTransform().SetPosition({0, 0, 20});
  a.AddComponent<SpriteRenderer>().sortingOrder = 1;
  GameObject& b = Create("in front");
  b.GetTransform().SetPosition({0, 0, 5});
  b.AddComponent<SpriteRenderer>();
  const DrawList& l = Build();
  // One batch may carry both (same quad and material); instances draw in list order.
  ASSERT_EQ(l.Instances().size(), 2u);
  // Far to near alone would give 20, then 5. The sprite at 20 has the higher sortingOrder, so it
  // draws last and ends up on top.
  EXPECT_EQ(l.Instances()[0].model[14], 5);
  EXPECT_EQ(l.Instances()[1].model[14], 20);
}

TEST_F(DrawListTest, SkipsWhatTheCameraCannotOrShouldNotSee) {
  auto mat = Material::Create(ShaderKind::Lit);
  Add("behind", {0, 0, -10}, Primitives::Box(), mat);
  Add("far beyond the far plane", {0, 0, 5000}, Primitives::Box(), mat);
  // At depth 10, an offset of 200 is about 87 degrees off the axis, well outside the view.
  Add("off to the side", {200, 0, 10}, Primitives::Box(), mat);
  Add("disabled", {0, 0, 10}, Primitives::Box(), mat).SetEnabled(false);
  Add("inactive", {0, 0, 10}, Primitives::Box(), mat).Owner().SetActive(false);
  Add("no mesh", {0, 0, 10}, nullptr, mat);
  MeshRenderer& layered = Add("other layer", {0, 0, 10}, Primitives::Box(), mat);
  layered.Owner().SetLayer(5);
  // Every layer bit stays set except bit 5, so only the object moved to layer 5 is masked out.
  camera_->cullingMask = ~(1u << 5);
  Add("visible", {0, 0, 10}, Primitives::Box(), mat);
  const DrawList& l = Build();
  EXPECT_EQ(l.Stats().visible, 1);
  // Only the three objects placed outside the view count as culled. The disabled, inactive,
  // meshless and masked ones appear in neither number.
  EXPECT_EQ(l.Stats().culled, 3);
  ASSERT_EQ(l.Batches().size(), 1u);
  EXPECT_EQ(l.Batches()[0].count, 1u);
}

TEST_F(DrawListTest, DestroyedRendererLeavesTheWorld) {
  auto mat = Material::Create(ShaderKind::Lit);
  MeshRenderer& a = Add("a", {0, 0, 10}, Primitives::Box(), mat);
  Add("b", {0, 0, 12}, Primitives::Box(), mat);
  Scene().Destroy(a.Owner());
  // The check is made after a whole step, not straight after Destroy; the reference a must not be
  // used from here on.
  Step();
  EXPECT_EQ(Build().Stats().visible, 1);
}

}  // namespace
