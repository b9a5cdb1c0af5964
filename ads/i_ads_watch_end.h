#pragma once
// Declared for the outcome of a rewarded video and implemented by nothing: the rotation reports
// outcomes through its own events (GameAds::OnWatchVideoGiftEvent, OnWatchVideoGiftCloseEvent).

class IAdsWatchEnd {
 public:
  virtual ~IAdsWatchEnd() = default;
  virtual void OnRewared() = 0;
  virtual void OnCloseVideo() = 0;
};
