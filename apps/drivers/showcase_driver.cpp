#include "drivers/showcase_driver.h"

#include "characters/character_showcase.h"
#include "engine/scene/scene.h"

bool LoadShowcase(engine::Scene& scene, const std::string& name) {
  if (name != "characters") return false;
  scene.RegisterScene("Showcase", [](engine::Scene& s) { BuildCharacterShowcase(s); });
  scene.LoadScene("Showcase");
  return true;
}
