/*
 * Picks a builder by name and loads it as the "Showcase" scene; an unknown name returns false
 * before anything is registered or loaded.
 */
#include "drivers/showcase_driver.h"

#include "characters/character_showcase.h"
#include "engine/scene/scene.h"

bool LoadShowcase(engine::Scene& scene, const std::string& name) {
  if (name == "models") {
    scene.RegisterScene("Showcase", [](engine::Scene& s) { BuildModelLineup(s); });
  } else if (name == "characters") {
    scene.RegisterScene("Showcase", [](engine::Scene& s) { BuildCharacterShowcase(s); });
  } else {
    return false;
  }
  scene.LoadScene("Showcase");
  return true;
}
