#pragma once
// A cross-promotion button: another app's banner picture on a UI button that opens the app's
// page. `UrlApp` and `ImageApp` are set by whoever places the button (addresses, build settings);
// the picture is downloaded on LoadImage within the publisher limits (bytes, then pixels, both
// before decoding) and a picture that breaks them is dropped with a warning; the button keeps its
// look. The page opens only through the allow-listed open-address call.

#include <memory>
#include <string>

#include "ads/network_listener.h"
#include "ads/publisher_config.h"
#include "engine/net/http_client.h"
#include "engine/scene/component.h"

namespace engine::ui {
class Element;
}

class SmallReferences : public engine::Component {
 public:
  std::string UrlApp;
  std::string ImageApp;
  /// The button's element: its image shows the picture, its first child (a "new" badge) appears
  /// with it.
  engine::ui::Element* button = nullptr;

  SmallReferences() = default;
  explicit SmallReferences(PublisherConfig limits) : limits_(std::move(limits)) {}

  void Start() override;
  void OnDestroy() override;
  void LoadImage();
  /// The button was pressed.
  void OpenApp() const;
  /// The picture arrived and is shown.
  bool HasImage() const { return hasImage_; }

 private:
  void OnImage(const engine::HttpResponse& response);

  PublisherConfig limits_;
  engine::HttpClient::RequestId request_ = 0;
  bool hasImage_ = false;
  ads::AliveToken alive_ = ads::MakeAliveToken();
};
