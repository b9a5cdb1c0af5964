/*
 * Puts a downloaded picture on a button and opens an address when the button is pressed. Start
 * wires the press, LoadImage sends the request, and OnImage decodes the answer and places the
 * sprite. The callbacks hold a plain `this`, so each first tests a weak copy of alive_, which
 * OnDestroy resets.
 */
#include "ads/small_references.h"

#include "ads/open_address.h"
#include "engine/core/log.h"
#include "engine/render/image_decoder.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/element.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"

void SmallReferences::Start() {
  if (!button) return;
  engine::ui::Button* pressable = button->Get<engine::ui::Button>();
  // An element without a Button component gets one, so a plain element will do.
  if (!pressable) pressable = &button->Add<engine::ui::Button>();
  std::weak_ptr<int> alive = alive_;
  pressable->onClick.AddListener([this, alive] {
    if (!alive.expired()) OpenApp();
  });
}

void SmallReferences::OnDestroy() {
  // The token goes first: a callback that still runs after this point finds it expired and does
  // nothing.
  alive_.reset();
  if (engine::HttpClient* http = engine::HttpClient::Current()) http->Cancel(request_);
}

void SmallReferences::OpenApp() const { ads::OpenAddress(UrlApp); }

void SmallReferences::LoadImage() {
  engine::HttpClient* http = engine::HttpClient::Current();
  if (!http || ImageApp.empty()) return;
  engine::HttpRequest request;
  request.url = ImageApp;
  request.connectTimeout = limits_.connectTimeout;
  request.totalTimeout = limits_.totalTimeout;
  // The picture has its own cap: by default 512 * 1024 = 524288 bytes, while maxBodyBytes allows
  // 65536.
  request.maxBodyBytes = limits_.maxImageBytes;
  std::weak_ptr<int> alive = alive_;
  request_ = http->Send(std::move(request), [this, alive](const engine::HttpResponse& r) {
    if (!alive.expired()) OnImage(r);
  });
}

void SmallReferences::OnImage(const engine::HttpResponse& response) {
  // The request is over, so OnDestroy must not cancel it by its old id.
  request_ = 0;
  if (!response.Ok()) {
    engine::Log::Warning("SmallReferences: picture {}: {}; dropped", ImageApp,
                         response.error != engine::HttpError::None ? std::string(engine::ToString(response.error))
                                                                    : "the server answered " + std::to_string(response.status));
    return;
  }
  engine::ImageLimits limits{limits_.maxImageBytes, limits_.maxImagePixels};
  auto texture = engine::DecodeImage(response.body, limits, "SmallReferences");
  if (!texture) {
    engine::Log::Warning("SmallReferences: picture {}: {}; dropped", ImageApp, texture.Error());
    return;
  }
  hasImage_ = true;
  if (!button) return;
  auto sprite = std::make_shared<engine::ui::Sprite>();
  sprite->name = "SmallReferences";
  sprite->texture = *texture;
  sprite->size = {static_cast<float>((*texture)->Width()), static_cast<float>((*texture)->Height())};
  // An image the element already has is reused, so a repeated load swaps the sprite.
  engine::ui::Image* image = button->GetImage() ? button->GetImage() : &button->AddImage();
  image->SetSprite(sprite);
  image->SetColor(engine::Color::White());
  if (button->ChildCount() > 0) button->Child(0).SetActive(true);
}
