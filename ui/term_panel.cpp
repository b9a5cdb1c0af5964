/*
 * Hides its own object once acceptance is stored as 1, checked at start and written on Accept;
 * opening the policy page leaves it showing.
 */
#include "ui/term_panel.h"

#include "core/persisted_keys.h"
#include "engine/app/open_address.h"
#include "engine/scene/game_object.h"
#include "ui/addresses.h"

namespace DataScripts {

void TermPanel::Start() {
  if (persisted::AcceptTerm.Read() == 1) Owner().SetActive(false);
}

void TermPanel::Accept() {
  persisted::AcceptTerm.Write(1);
  Owner().SetActive(false);
}

void TermPanel::Term() { engine::OpenAddress(GameUI::Addresses::Get().policyPage); }

}  // namespace DataScripts
