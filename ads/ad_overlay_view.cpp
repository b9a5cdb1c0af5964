/*
 * Builds every element once in Awake, hidden, and afterwards only copies the overlay's state to
 * the screen. LateUpdate decides whether the advert, the banner or neither is active, and
 * ShowAdvert refreshes the texts when they differ from the last values drawn, kept in the shown
 * fields. Control flows back at one point: the close button calls AdOverlay::Close, and the next
 * LateUpdate picks up the result.
 */
#include "ads/ad_overlay_view.h"

#include <fmt/format.h>

#include "ads/ad_manager.h"
#include "ads/ad_overlay.h"
#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/element.h"
#include "engine/ui/font.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace {

using engine::Color;
using engine::ui::Element;
using engine::ui::RectTransform;

constexpr Color kBackdrop{0.08f, 0.09f, 0.14f, 0.96f};
constexpr Color kFrame{1.0f, 0.82f, 0.18f, 1.0f};
constexpr Color kCard{0.16f, 0.18f, 0.27f, 1.0f};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kDim{0.62f, 0.66f, 0.76f, 1};
constexpr Color kCloseOn{0.85f, 0.22f, 0.24f, 1};
constexpr Color kCloseOff{0.35f, 0.37f, 0.45f, 1};
constexpr Color kBannerBack{0.96f, 0.96f, 0.92f, 1};
constexpr Color kBannerText{0.15f, 0.16f, 0.2f, 1};

engine::ui::Text& AddLabel(Element& parent, const char* name, RectTransform place, float size, Color color, bool title) {
  Element& e = parent.AddChild(name);
  e.SetTransform(place);
  engine::ui::Text& text = e.AddText();
  text.SetFont(title ? engine::ui::Font::Title() : engine::ui::Font::Body());
  text.SetFontSize(size);
  text.SetColor(color);
  return text;
}

Element& AddPanel(Element& parent, const char* name, RectTransform place, Color color) {
  Element& e = parent.AddChild(name);
  e.SetTransform(place);
  e.AddImage().SetColor(color);
  return e;
}

}  // namespace

void AdOverlayView::Awake() {
  canvas_ = Owner().GetComponent<engine::ui::Canvas>();
  // Reuses a canvas already on the object, so adding one beforehand is optional.
  if (!canvas_) canvas_ = &Owner().AddComponent<engine::ui::Canvas>();
  canvas_->SetSortingOrder(kSortingOrder);
  Build();
}

void AdOverlayView::Build() {
  Element& root = canvas_->Root();
  advert_ = &AddPanel(root, "advert", RectTransform::Stretch(), kBackdrop);
  advert_->GetImage()->SetRaycastTarget(true);  // the game behind gets no touch
  Element& card = AddPanel(*advert_, "frame", RectTransform::Fixed({0.5f, 0.5f}, {0, 40}, {900, 1240}), kFrame);
  Element& inner = AddPanel(card, "card", RectTransform::Stretch(14), kCard);
  AddLabel(inner, "mark", RectTransform::Fixed({0.5f, 1}, {0, -150}, {820, 140}), 104, kFrame, true).SetText("TEST ADVERT");
  AddLabel(inner, "note", RectTransform::Fixed({0.5f, 1}, {0, -260}, {820, 70}), 40, kDim, false)
      .SetText("Simulated network - no real advert");
  network_ = &AddLabel(inner, "network", RectTransform::Fixed({0.5f, 0.5f}, {0, 150}, {820, 130}), 96, kWhite, true);
  kind_ = &AddLabel(inner, "kind", RectTransform::Fixed({0.5f, 0.5f}, {0, 40}, {820, 80}), 52, kDim, false);
  countdown_ = &AddLabel(inner, "countdown", RectTransform::Fixed({0.5f, 0.5f}, {0, -170}, {820, 200}), 96, kWhite, true);

  close_ = &AddPanel(*advert_, "close", RectTransform::Fixed({1, 1}, {-110, -130}, {150, 150}), kCloseOff);
  closeLabel_ = &AddLabel(*close_, "label", RectTransform::Stretch(), 84, kWhite, true);
  closeLabel_->SetText("X");
  // The button stays pressable while grey, because Close itself refuses until CanClose is true.
  // The overlay is looked up at each press, so no pointer to it is kept here.
  close_->Add<engine::ui::Button>().onClick.AddListener([] {
    if (AdOverlay* overlay = AdOverlay::Instance.Get()) overlay->Close();
  });
  advert_->SetActive(false);

  banner_ = &AddPanel(root, "banner", RectTransform::Fixed({0.5f, 0}, {0, 0}, {1080, 100}, {0.5f, 0}), kBannerBack);
  // Anchors on both bottom corners make the strip span the width; LateUpdate moves them to the top
  // when asked.
  banner_->SetAnchors({0, 0}, {1, 0});
  bannerText_ = &AddLabel(*banner_, "label", RectTransform::Stretch(), 40, kBannerText, false);
  banner_->SetActive(false);
}

void AdOverlayView::LateUpdate() {
  AdOverlay* overlay = AdOverlay::Instance.Get();
  // A missing overlay counts as nothing showing, which hides both the advert and the banner.
  bool showing = overlay && overlay->Showing();
  if (advert_->ActiveSelf() != showing) {
    advert_->SetActive(showing);
    // SecondsLeft never returns less than 0, so -1 cannot match and forces ShowAdvert to write
    // everything for the new advert.
    shownSeconds_ = -1;
  }
  if (showing) ShowAdvert(*overlay);

  // The banner gives way to a full-screen advert and returns when that closes.
  bool banner = overlay && overlay->BannerVisible() && !showing;
  if (banner_->ActiveSelf() != banner) {
    banner_->SetActive(banner);
    // Network, side and height are read only at the moment the strip appears, not on every frame.
    if (banner) {
      bannerText_->SetText(fmt::format("TEST BANNER  -  {}", overlay->BannerNetwork()));
      float height = AdManager::BannerPanelHeight(static_cast<float>(overlay->BannerHeight()));
      bool top = overlay->BannerAt() == engine::BannerPosition::Top;
      // For the top, anchors and pivot all take y = 1, so the strip hangs down from the upper
      // edge; for the bottom they take 0 and it grows upwards. The width delta of 0 keeps it as
      // wide as its anchors.
      banner_->SetAnchors({0, top ? 1.0f : 0.0f}, {1, top ? 1.0f : 0.0f});
      banner_->SetPivot({0.5f, top ? 1.0f : 0.0f});
      banner_->SetSizeDelta({0, height});
    }
  }
}

void AdOverlayView::ShowAdvert(const AdOverlay& overlay) {
  int seconds = overlay.SecondsLeft();
  bool closable = overlay.CanClose();
  bool earned = overlay.WatchedToEnd();
  // With a 5 s countdown the texts are rewritten about once a second, not once a frame. The two
  // flags are compared as well because they choose the wording and the button colour.
  if (seconds == shownSeconds_ && closable == shownClosable_ && earned == shownEarned_) return;
  bool rewarded = overlay.Advert().kind == engine::AdKind::Rewarded;
  // Still negative only on the first draw after the panel came on, so this test must run before
  // shownSeconds_ is overwritten below.
  if (shownSeconds_ < 0) {
    network_->SetText(overlay.Advert().network);
    kind_->SetText(rewarded ? "Rewarded video" : "Interstitial");
  }
  shownSeconds_ = seconds;
  shownClosable_ = closable;
  shownEarned_ = earned;
  // A rewarded video is closable from the start, so its text follows earned; an interstitial's
  // follows closable. With 0.3 s left they read "Reward in 1 s" and "Close in 1 s".
  if (rewarded) {
    countdown_->SetText(earned ? "Reward earned" : fmt::format("Reward in {} s", seconds));
  } else {
    countdown_->SetText(closable ? "Close when ready" : fmt::format("Close in {} s", seconds));
  }
  close_->GetImage()->SetColor(closable ? kCloseOn : kCloseOff);
}
