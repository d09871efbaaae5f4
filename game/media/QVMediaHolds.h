// Who holds what the game registers with the engine by name. A name is
// registered once: a second file holding a texture, material or model of
// a registered name borrows the registered one (the media loader's rule),
// an actor is loaded against the models and materials registered under
// the names it gives, a model's faces against the materials and a
// material against the maps. Each of those outlives nothing it points at:
// it holds it.
//
// The part that registers an object hands it over with `Own` and never
// frees it itself: the object then counts one holder, and itself holds
// what it points at as it is handed over (a material its maps, a model its
// faces' materials; later, a material the map it draws with now,
// `DrawWith`). Every other user takes `Hold`. An object leaves the
// engine (its model header deleted, taken out of the registry, freed)
// when its last holder lets go, and lets go of what it held. Each holder
// keeps its holds in a `QVMediaHolds` of its own, which lets go of them
// all, newest first, in `LetGoAll` and when it is destroyed.
//
// An object registered by a part that frees it itself (a sprite pool, a
// flare, a colour table) is not counted: a hold on it is passed over, as
// the part that registered it is the only one that knows its end.
#pragma once

#include <cstddef>
#include <vector>

struct vx_model;
struct vx_material;
struct vx_pixelmap;

class QVMediaHolds {
public:
    QVMediaHolds() = default;
    ~QVMediaHolds() { LetGoAll(); }
    QVMediaHolds(const QVMediaHolds&) = delete;
    QVMediaHolds& operator=(const QVMediaHolds&) = delete;

    // Hands a newly registered object over: one holder, this list. A null
    // object is passed over.
    void Own(vx_pixelmap* map);
    void Own(vx_material* material);
    void Own(vx_model* model);
    // One more holder of a counted object, this list; false (and nothing
    // held) for null or an object that was not handed over.
    bool Hold(vx_pixelmap* map);
    bool Hold(vx_material* material);
    bool Hold(vx_model* model);

    // Draws the material with the map from now on (its colour map; null
    // draws it plain). A counted material holds the map it draws with now
    // (the frame an animated texture shows, a script's texture change),
    // and only that one: the new map is held before the one it replaces
    // is let go of, so drawing again with the same map changes nothing,
    // and a map the level lent outlives the level only while a material
    // that outlives it still draws with it. A material's other maps (its
    // screen door, its index tables) stay held as it was handed over.
    static void DrawWith(vx_material* material, vx_pixelmap* map);

    // Lets go of every hold of the list, newest first.
    void LetGoAll();
    std::size_t Size() const { return held.size(); }

    // The holders an object counts; 0 for one that is not counted (never
    // handed over, or gone).
    static int Holders(const void* object);
    // How many objects are counted now.
    static std::size_t Counted();

    enum class Kind { Map, Material, Model };
    struct Held {
        Kind kind;
        void* object;
    };

private:
    void Take(Kind kind, void* object, bool own);

    std::vector<Held> held;
};
