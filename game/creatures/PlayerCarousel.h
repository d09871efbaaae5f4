// What the player holds of the inventory carousel it opens: whether the
// carousel has finished and the item last selected in it. The carousel
// itself belongs to the screens above the player (InventoryInterface),
// which make one for the player's FollowCamServices::openCarousel; the
// player deletes it through this interface once it has finished, or when
// the player goes.
#pragma once

class PlayerCarousel {
public:
    PlayerCarousel() = default;
    virtual ~PlayerCarousel();
    PlayerCarousel(const PlayerCarousel&) = delete;
    PlayerCarousel& operator=(const PlayerCarousel&) = delete;

    // True once the carousel is done with: an item used, applied or
    // dropped, or the carousel closed.
    virtual bool IsFinished() const = 0;
    // The name of the item in the centre slot; null or "" for none.
    virtual const char* CurrentlySelected() = 0;
};
