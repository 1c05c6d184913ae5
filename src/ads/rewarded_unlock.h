// What the garage's rows and the outfit screen's types share on the way from a tapped locked item to its
// unlock: the rewarded video, the lock badge on the item's button and the tint marking the current choice.
// What counts as unlocked and how it is stored stays with each screen: the garage keeps index lists with
// item 0 always free, the outfit screen one key per type that is unlocked only when it holds 1.
#pragma once

#include <functional>
#include <utility>

#include "ads/zell_ads_manager.h"
#include "platform/engine/object.h"
#include "platform/ui/button.h"

namespace freeride {

// Asks for a rewarded video when one is available; its reward runs `unlock` on `owner` if the owner is
// still there by then. Without a video nothing happens: the item stays locked, quietly. Whatever names
// the item is captured in `unlock` at the tap, so later taps before the reward do not change what it
// unlocks.
template <class T>
void OfferRewardedUnlock(T* owner, std::function<void(T&)> unlock) {
  if (!Zell_AdsManager::IsRewardedVideoAvailable()) return;
  Zell_AdsManager::ShowRewardedVideo([self = Ref<T>(owner), unlock = std::move(unlock)] {
    if (T* o = self.get()) unlock(*o);
  });
}

// An unlockable item's button shows its first child (the lock badge, the video icon) while the item is
// locked. Nothing for a missing button or one without children.
void ShowLockBadge(Button* button, bool locked);

// Replaces only the normal colour of the button's tint block; its other colours, the multiplier and the
// fade stay as they were.
void SetNormalColor(Button* button, const Color& color);

}  // namespace freeride
