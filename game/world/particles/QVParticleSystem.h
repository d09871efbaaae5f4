// A particle system: one emitter record holding every parameter of the
// effect and a pool of 210 particle records, each a small camera-facing
// triangle of its own in the scene under "/Globals/Objects", with its own
// model and material. Every engine object of the pool is built with the
// system, so running it never allocates: a dead particle is parked far
// out of the level at (10000, 10000, 10000) and goes back on the free
// list. Everything is counted in passes, not seconds.
//
// An effect's parameters come from a particle-effect file (".pef"): white
// space separated tokens, read in the platform's text mode:
//     version1.0 name
//     azimuth base, range; elevation base, range; speed base, range
//     maximum live, births base, births extra, life base, life extra
//     start colour base r g b, start range r g b,
//     end colour base r g b, end range r g b, acceleration x y z
//     sound name, second name
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "framework/math/KrVector.h"
#include "game/base/QVActorHold.h"
#include "game/media/QVMediaHolds.h"

struct vx_actor;
struct vx_material;
struct vx_model;

// One pool record.
struct QVParticle {
    QVParticle* next = nullptr;      // free list or live list
    QVParticle* previous = nullptr;  // live list; null at its head
    KrVector3 position{0.0f, 0.0f, 0.0f};
    KrVector3 previousPosition{0.0f, 0.0f, 0.0f};
    KrVector3 velocity{0.0f, 0.0f, 0.0f};  // world units per pass
    std::int32_t life = 0;                 // passes left
    KrVector3 colour{0.0f, 0.0f, 0.0f};    // red, green, blue; clamped to 0..1 when applied
    KrVector3 previousColour{0.0f, 0.0f, 0.0f};
    KrVector3 colourStep{0.0f, 0.0f, 0.0f};
    std::uint8_t opacity = 255;
    float opacityStep = 0.0f;   // its whole part comes off the opacity each pass
    vx_actor* actor = nullptr;  // own: made by its system, freed at the gate
    vx_material* material = nullptr;
    vx_model* model = nullptr;
    vx_actor* camera = nullptr;  // forum: the scene's "/camera"
};

enum enPARTICLE_STATE : std::int32_t { PARTICLE_EMITTING = 0, PARTICLE_STOPPING = 1, PARTICLE_FINISHED = 2 };

// The effect's parameters and the live list.
struct QVParticleEmitter {
    std::int32_t id = 1919191;
    // The three words of the file; "<NULL>" in the file reads as an empty
    // word.
    std::string name = "Emitter";
    std::string soundName = "NULL";
    std::string secondName = "NULL";
    KrVector3 position{0.0f, 0.0f, 0.0f};
    float azimuthBase = 0.0f, azimuthRange = 6.2831855f;  // radians
    float elevationBase = 1.5707964f, elevationRange = 0.6981317f;
    float speedBase = 0.05f, speedRange = 0.01f;
    QVParticle* liveList = nullptr;
    std::int32_t maxParticles = 200;
    std::int32_t liveCount = 0;
    std::int32_t birthsBase = 100, birthsExtra = 15;
    std::int32_t lifeBase = 60, lifeExtra = 15;
    KrVector3 startColourBase{0.6f, 0.6f, 0.8f};
    KrVector3 startColourRange{0.1f, 0.1f, 0.1f};
    KrVector3 endColourBase{0.0f, 0.0f, 0.8f};
    KrVector3 endColourRange{0.1f, 0.1f, 0.2f};
    KrVector3 acceleration{0.0f, -0.001f, 0.0f};  // added to the velocity each pass
    std::int32_t state = PARTICLE_EMITTING;
    // Lets go as its actor leaves the tree: the system stays where it was.
    QVActorHold attachedActor;

    // The first actor of the current forum's tree, depth first from its
    // root, whose identifier is name; null when none is (or no name).
    void AttachToActor(const char* actorName);
};

class QVParticleSystem {
public:
    static constexpr int PoolSize = 210;
    // Where dead particles wait, far out of any level.
    static constexpr float ParkedAt = 10000.0f;
    // Nearer to the camera than this a particle shrinks with its distance,
    // down to MinScale of its size.
    static constexpr float NearDistance = 20.0f;
    static constexpr float MinScale = 0.3f;

    // Builds the pool (every particle parked) and the default emitter.
    QVParticleSystem();
    // Frees every particle's actor and lets go of its model and material.
    virtual ~QVParticleSystem();
    QVParticleSystem(const QVParticleSystem&) = delete;
    QVParticleSystem& operator=(const QVParticleSystem&) = delete;

    QVParticleEmitter& GetEmitter() { return emitter; }
    const QVParticleEmitter& GetEmitter() const { return emitter; }

    // Reads a particle-effect file into the emitter. False, with nothing
    // said, for a null name or a file that does not open; false, with
    // "Invalid PEF file version" on the status line and the emitter
    // unchanged, when the first word is not "version1.0". A number that
    // does not read (not a number, not finite, or a speed or acceleration
    // beyond a million units a pass, which would carry the particles out
    // of the floats) leaves its field and every later one as they were,
    // with one trace warning naming the file and the word. Otherwise the
    // system emits again.
    bool Read(const char* fileName);
    // The same from an open text-mode file, named so in the warning.
    bool Read(std::FILE* file, const char* fileName = nullptr);
    // Writes the emitter as a particle-effect file that reads back to the
    // same effect: the tokens of the file in their order, each followed
    // by one blank (an empty word as "<NULL>", numbers so that they read
    // back to the same value). The file replaces any old one as a whole,
    // readable by all (0644). False when it cannot be written; an old
    // file is then left as it was.
    bool Write(const char* fileName) const;
    // The emitter's file as text.
    std::string FileText() const;

    // Whether a sphere of radius ParticleRadius, moved one unit from the
    // particle's previous position along the direction of its last step
    // ((1, 0, 0) for a step shorter than MinStepLength), meets a face of
    // the model actor's collision geometry; t (the fraction of that unit)
    // and the contact normal of the nearest face are written on a hit.
    // False for a model without collision data.
    static bool HitsModel(const QVParticle& particle, const vx_actor* model, float& t, KrVector3& normal);
    static constexpr float ParticleRadius = 0.5f;
    static constexpr float MinStepLength = 2.3841858e-7f;

    // One pass: follows the attached actor, steps the live particles,
    // gives birth while emitting (or finishes once stopping and empty)
    // and places every live particle's triangle.
    void Step();

    // A record of the pool, in array order.
    const QVParticle& Particle(int i) const { return pool[i]; }
    bool HasSound() const { return hasSound != 0; }

    // Parks a particle's triangle or puts it where the particle is,
    // facing the camera, in its colour and opacity.
    static void Apply(QVParticle& particle);

private:
    void Spawn();
    void StepParticle(QVParticle& particle);

    // The pool's models and materials, registered by name.
    QVMediaHolds holds;
    std::unique_ptr<QVParticle[]> pool;
    QVParticle* freeList = nullptr;
    QVParticleEmitter emitter;
    std::uint8_t hasSound = 0;
};
