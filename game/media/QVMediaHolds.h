// Who holds what the game registers with the engine by name. A name is
// registered once: a second file holding a texture, material or model of
// a registered name borrows the registered one (the media loader's rule),
// an actor is loaded against the models and materials registered under
// the names it gives, a model's faces against the materials and a
// material against the maps. Each of those outlives nothing it points at:
// it holds it.
//
// Every texture, material and model the game registers goes through here
// (`Register`, which hands it over at once): nothing else in the game
// adds one to the engine's registries or takes one out. The part that
// registers an object never frees it itself: the object then counts one
// holder, and itself holds what it points at as it is handed over (a
// material its maps, a model its faces' materials; later, a material the
// map it draws with now, `DrawWith`). Every other user takes `Hold`. An
// object leaves the engine (its model header deleted, taken out of the
// registry, freed) when its last holder lets go, and lets go of what it
// held. Each holder keeps its holds in a `QVMediaHolds` of its own, which
// lets go of them all, newest first, in `LetGoAll` and when it is
// destroyed.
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

    // Registers a new object with the engine under its name and hands it
    // over (Own). A null object is passed over.
    void Register(vx_pixelmap* map);
    void Register(vx_material* material);
    void Register(vx_model* model);
    // Registers a model read from a file as Register does, unless the
    // engine reports a failure as it prepares it (a model without faces or
    // vertices, a face past the vertices: the failure names the model and
    // the file being read): then the model leaves the registry again and
    // is freed, and false says that the caller must drop it. False for
    // null.
    bool RegisterOrDrop(vx_model* model);
    // Hands a newly registered object over: one holder, this list. A null
    // object is passed over.
    void Own(vx_pixelmap* map);
    void Own(vx_material* material);
    void Own(vx_model* model);
    // One more holder of a counted object, this list; false (and nothing
    // held) only for null or an object the game never registered (every
    // object it registers is counted).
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

    // Takes the maps out of the map registry (the display's release around
    // a clip: the renderer finds none), each held by this list so that
    // none goes while it is out; PutMapsBack registers them again and lets
    // go of them.
    void TakeMapsOut(vx_pixelmap* const* maps, int count);
    void PutMapsBack(vx_pixelmap* const* maps, int count);

    // Drops the list's hold on the object without letting go: the object
    // stays counted for as long as the process runs (what an actor keeps
    // showing after the list that held it went). Nothing when the list
    // does not hold it.
    void Keep(const void* object);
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
    // Takes the newest hold of the object off the list without letting go
    // of it; false when the list holds it not.
    bool Drop(const void* object);

    std::vector<Held> held;
};
