#include "game/world/particles/QVParticleSystem.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/core/VxDiag.h"
#include "engine/core/VxResource.h"
#include "engine/math/VxMatrix.h"
#include "engine/math/VxTransform.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjRegistry.h"
#include "framework/KrForum.h"
#include "framework/KrTrace.h"
#include "framework/forum3d/Kr3dForum.h"
#include "framework/math/KrTransform.h"
#include "game/base/QVActorHold.h"
#include "game/base/QVStatus.h"
#include "game/media/QVModelHeader.h"
#include "game/media/QVSoundManager.h"
#include "game/world/collision/Grf.h"
#include "game/world/particles/QVParticleSystemManager.h"
#include "platform/CRuntime.h"

namespace {

constexpr const char* ParticleName = "particle";
constexpr const char* PefVersion = "version1.0";
// The longest word of a particle-effect file kept; the rest of a longer
// one is skipped.
constexpr int MaxWord = 255;

// Each particle's triangle: three corners (position, then map u, v) and
// its one face, wound 2, 1, 0.
constexpr float Corners[3][5] = {
    {-0.1f, -0.1f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.1f, 0.0f, 1.0f, 0.0f}, {0.1f, -0.1f, 0.0f, 0.0f, 1.0f}};
constexpr vx_uint16 FaceSmoothing = 2;
constexpr vx_uint8 FaceFlags = 2;
constexpr vx_uint16 ParticleModelFlags = 2;

// The particle material: opaque at birth, half-lit, not dithered, added
// to what lies behind without writing depth.
constexpr vx_uint32 ParticleColour = 0x010000;
constexpr vx_uint32 ParticleMaterialFlags = 0x220000;
constexpr vx_uint32 ParticleMaterialMode = 4096;
constexpr vx_uint8 ParticleBlendMode = 5;
constexpr vx_uint8 ParticleZWriteMode = 3;

// Every random number of the effects: the first value of the pair is
// thrown away, the second gives 0..1.
double Random()
{
    crt::rand();
    return crt::rand() / 32767.0;
}

// r x range, whole part, for counts held in 32 bits.
std::int64_t Extra(std::int32_t range) { return static_cast<std::int64_t>(Random() * range); }

std::int32_t Held(std::int64_t value)
{
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// 0..1; anything not a number counts as 0.
float Clamped(float c)
{
    if (!(c >= 0.0f)) return 0.0f;
    return c > 1.0f ? 1.0f : c;
}

vx_uint32 Channel(float c) { return static_cast<vx_uint32>(c * 255.0f); }

bool ReadWord(std::FILE* file, char (&word)[MaxWord + 1])
{
    if (std::fscanf(file, " %255s", word) != 1) return false;
    // What is left of a longer word belongs to it.
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
        if (std::isspace(c)) break;
    return true;
}

// The largest speed or acceleration a file may give, in world units per
// pass: far beyond any level, and small enough that no particle leaves the
// floats however long it lives.
constexpr float MaxMotion = 1.0e6f;

// The words of one particle-effect file, counted as they are read. A
// number is one whole word; one that does not read ends the reading, and
// so does one that is not finite ("nan", "inf": no place, speed or size)
// or, for a speed or an acceleration, one beyond MaxMotion. Such a stop
// is said once, naming the file and the word; the end of the file ends
// the reading silently.
class PefWords {
public:
    PefWords(std::FILE* file, const char* fileName) : file(file), fileName(fileName != nullptr ? fileName : "") {}

    bool Word(char (&word)[MaxWord + 1])
    {
        if (!ReadWord(file, word)) return false;
        ++count;
        return true;
    }

    bool Float(float& value, float bound = std::numeric_limits<float>::max())
    {
        char word[MaxWord + 1];
        if (!Word(word)) return false;
        char* end = nullptr;
        errno = 0;
        const float read = std::strtof(word, &end);
        if (end == word || *end != '\0' || errno == ERANGE) return Stop(word, "is not a number");
        if (!std::isfinite(read)) return Stop(word, "is not a finite number");
        if (std::fabs(read) > bound) return Stop(word, "is beyond the largest speed");
        value = read;
        return true;
    }

    bool Int(std::int32_t& value)
    {
        char word[MaxWord + 1];
        if (!Word(word)) return false;
        char* end = nullptr;
        errno = 0;
        const long long read = std::strtoll(word, &end, 10);
        if (end == word || *end != '\0' || errno == ERANGE || read > std::numeric_limits<std::int32_t>::max() ||
            read < std::numeric_limits<std::int32_t>::min())
            return Stop(word, "is not a whole number");
        value = static_cast<std::int32_t>(read);
        return true;
    }

private:
    bool Stop(const char* word, const char* what)
    {
        krTrace("Warning: word %d of particle effect file %s, %s, %s; the reading stops there.\n", count, fileName,
                word, what);
        return false;
    }

    std::FILE* file;
    const char* fileName;
    int count = 0;
};

bool ReadName(PefWords& words, std::string& value)
{
    char word[MaxWord + 1];
    if (!words.Word(word)) return false;
    value = std::strcmp(word, "<NULL>") == 0 ? std::string() : std::string(word);
    return true;
}

// The 3D forum's root actor; null without a 3D forum.
vx_actor* WorldRoot() { return kr3dExistingForum() != nullptr ? KrForum::currentForum() : nullptr; }

vx_actor* SceneActor(const char* path)
{
    vx_actor* root = WorldRoot();
    return root != nullptr ? VxActorSearch(root, path) : nullptr;
}

vx_actor* FindByName(vx_actor* actor, const char* name)
{
    if (actor->identifier != nullptr && std::strcmp(actor->identifier, name) == 0) return actor;
    for (vx_simple_node* node = actor->children.head; node != nullptr; node = node->next)
        if (vx_actor* found = FindByName(reinterpret_cast<vx_actor*>(node), name)) return found;
    return nullptr;
}

void BuildParticle(QVParticle& particle, vx_actor* camera, vx_actor* objects, QVMediaHolds& holds)
{
    particle.camera = camera;
    particle.actor = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
    vx_model* model = VxModelAllocate(ParticleName, 3, 1);
    if (model == nullptr) VxAssert("particleModel", __FILE__, __LINE__);
    particle.model = model;
    if (model != nullptr) {
        for (int v = 0; v < 3; ++v) {
            vx_vertex& vertex = model->vertices[v];
            vertex.p = vx_vector3{{Corners[v][0], Corners[v][1], Corners[v][2]}};
            vertex.map = vx_vector2{{Corners[v][3], Corners[v][4]}};
        }
        vx_face& face = model->faces[0];
        face.vertices[0] = 2;
        face.vertices[1] = 1;
        face.vertices[2] = 0;
        face.material = nullptr;
        face.smoothing = FaceSmoothing;
        face.flags = FaceFlags;
        model->pivot = vx_vector3{{0.0f, 0.0f, 0.0f}};
        model->flags = ParticleModelFlags;
        // A particle is seen, never picked: a click passes through it.
        model->user = new QVModelHeader(QVModelHeader::Effect);
        holds.Register(model);
    }
    vx_material* material = VxMaterialAllocate(ParticleName);
    particle.material = material;
    if (material != nullptr) {
        material->colour = ParticleColour;
        material->opacity = 255;
        material->ka = 0.5f;
        material->kd = 0.5f;
        material->ks = 0.5f;
        material->power = 1.0f;
        material->flags = ParticleMaterialFlags;
        material->index_base = 0;
        material->index_range = 255;
        material->mode = ParticleMaterialMode;
        material->blend_mode = ParticleBlendMode;
        material->zwrite_mode = ParticleZWriteMode;
        holds.Register(material);
    }
    if (particle.actor == nullptr) return;
    particle.actor->identifier = VxResStrDup(particle.actor, ParticleName);
    particle.actor->model = model;
    particle.actor->material = material;
    particle.actor->t.type = VX_TRANSFORM_MATRIX34;
    if (objects != nullptr) VxActorAdd(objects, particle.actor);
    particle.position = KrVector3(QVParticleSystem::ParkedAt, QVParticleSystem::ParkedAt, QVParticleSystem::ParkedAt);
    QVParticleSystem::Apply(particle);
}

}  // namespace

void QVParticleEmitter::AttachToActor(const char* actorName)
{
    attachedActor = nullptr;
    vx_actor* root = WorldRoot();
    if (root == nullptr || actorName == nullptr) return;
    attachedActor = FindByName(root, actorName);
}

QVParticleSystem::QVParticleSystem() : pool(new QVParticle[PoolSize])
{
    vx_actor* camera = SceneActor("/camera");
    vx_actor* objects = SceneActor("/Globals/Objects");
    for (int i = 0; i < PoolSize; ++i) {
        BuildParticle(pool[i], camera, objects, holds);
        pool[i].next = i + 1 < PoolSize ? &pool[i + 1] : nullptr;
    }
    freeList = &pool[0];
}

QVParticleSystem::~QVParticleSystem()
{
    for (int i = 0; i < PoolSize; ++i) {
        QVParticle& particle = pool[i];
        QVActorHold::Free(particle.actor);
        particle.actor = nullptr;
        particle.model = nullptr;
        particle.material = nullptr;
    }
    // The models and materials go with their last holder: a material a
    // script drew something else with holds that map, and another user
    // found by name holds what it found.
    holds.LetGoAll();
}

bool QVParticleSystem::Read(const char* fileName)
{
    if (fileName == nullptr) return false;
    // Text mode: a file written with CR LF line ends reads its last word
    // without the CR.
    std::FILE* file = crt::fopen(fileName, "r");
    if (file == nullptr) return false;
    const VxDiagFileScope reading(fileName);
    const bool read = Read(file, fileName);
    std::fclose(file);
    return read;
}

bool QVParticleSystem::Read(std::FILE* file, const char* fileName)
{
    if (file == nullptr) return false;
    PefWords words(file, fileName);
    char version[MaxWord + 1] = "";
    if (!words.Word(version) || std::strcmp(version, PefVersion) != 0) {
        Status.Print("Invalid PEF file version\n");
        return false;
    }
    QVParticleEmitter& e = emitter;
    // Each reader stops the chain at the first field that does not read.
    [&] {
        if (!ReadName(words, e.name)) return;
        for (float* f : {&e.azimuthBase, &e.azimuthRange, &e.elevationBase, &e.elevationRange})
            if (!words.Float(*f)) return;
        for (float* f : {&e.speedBase, &e.speedRange})
            if (!words.Float(*f, MaxMotion)) return;
        for (std::int32_t* n : {&e.maxParticles, &e.birthsBase, &e.birthsExtra, &e.lifeBase, &e.lifeExtra})
            if (!words.Int(*n)) return;
        for (KrVector3* v : {&e.startColourBase, &e.startColourRange, &e.endColourBase, &e.endColourRange})
            for (int k = 0; k < 3; ++k)
                if (!words.Float((*v)[k])) return;
        for (int k = 0; k < 3; ++k)
            if (!words.Float(e.acceleration[k], MaxMotion)) return;
        if (!ReadName(words, e.soundName)) return;
        ReadName(words, e.secondName);
    }();
    e.state = PARTICLE_EMITTING;
    hasSound = SoundManager.FindSoundByName(e.soundName.c_str()) >= 0 ? 1 : 0;
    return true;
}

std::string QVParticleSystem::FileText() const
{
    const QVParticleEmitter& e = emitter;
    std::string text;
    char number[32];
    const auto word = [&](const std::string& w) { text += (w.empty() ? std::string("<NULL>") : w) + ' '; };
    const auto real = [&](float f) {
        // Nine significant digits give back the same float.
        std::snprintf(number, sizeof number, "%.9g ", static_cast<double>(f));
        text += number;
    };
    const auto whole = [&](std::int32_t n) {
        std::snprintf(number, sizeof number, "%d ", static_cast<int>(n));
        text += number;
    };
    word(PefVersion);
    word(e.name);
    for (float f : {e.azimuthBase, e.azimuthRange, e.elevationBase, e.elevationRange, e.speedBase, e.speedRange})
        real(f);
    for (std::int32_t n : {e.maxParticles, e.birthsBase, e.birthsExtra, e.lifeBase, e.lifeExtra})
        whole(n);
    for (const KrVector3& v :
         {e.startColourBase, e.startColourRange, e.endColourBase, e.endColourRange, e.acceleration})
        for (int k = 0; k < 3; ++k)
            real(v[k]);
    word(e.soundName);
    word(e.secondName);
    return text;
}

bool QVParticleSystem::Write(const char* fileName) const
{
    if (fileName == nullptr) return false;
    const std::string text = FileText();
    return crt::replaceFile(fileName, text.data(), text.size(), false) == 0;
}

bool QVParticleSystem::HitsModel(const QVParticle& particle, const vx_actor* model, float& t, KrVector3& normal)
{
    if (model == nullptr) return false;
    KrVector3 direction = particle.position - particle.previousPosition;
    if (direction.length() < MinStepLength)
        direction = KrVector3(1.0f, 0.0f, 0.0f);
    else
        direction.normalize();
    // The probe reaches one unit along the step's direction from where the
    // step began: the sweep's end and its motion must agree, and a step
    // of any length (or none) gets the same reach.
    vx_vector3 end, motion, start, hit{};
    krVector3ToVx(end, particle.previousPosition + direction);
    krVector3ToVx(motion, direction);
    krVector3ToVx(start, particle.previousPosition);
    float time = 1.0f;
    if (!GrSweepSphereModel(end, ParticleRadius, model, hit, motion, start, time, 1)) return false;
    t = time;
    normal = KrVector3(hit.v[0], hit.v[1], hit.v[2]);
    return true;
}

void QVParticleSystem::Step()
{
    if (vx_actor* actor = emitter.attachedActor; actor != nullptr) {
        vx_matrix34 own;
        VxTransformToMatrix34(&own, &actor->t);
        vx_vector3 p{{own.m[3][0], own.m[3][1], own.m[3][2]}};
        // An actor without a model (a group, a light) stands for its own
        // place.
        const vx_model* model = actor->model;
        if (model != nullptr && model->vertices != nullptr && model->nvertices > 0)
            VxMatrix34ApplyP(&p, &model->vertices[0].p, &own);
        emitter.position = KrVector3(p.v[0], p.v[1], p.v[2]);
    }

    for (QVParticle* particle = emitter.liveList; particle != nullptr;) {
        QVParticle* next = particle->next;
        StepParticle(*particle);
        particle = next;
    }

    if (emitter.state == PARTICLE_EMITTING) {
        const std::int64_t births = static_cast<std::int64_t>(emitter.birthsBase) + Extra(emitter.birthsExtra);
        for (std::int64_t i = 0; i < births && freeList != nullptr && emitter.liveCount < emitter.maxParticles; ++i)
            Spawn();
    } else if (emitter.state == PARTICLE_STOPPING && emitter.liveCount == 0) {
        emitter.state = PARTICLE_FINISHED;
    }

    for (QVParticle* particle = emitter.liveList; particle != nullptr; particle = particle->next)
        Apply(*particle);
}

void QVParticleSystem::Spawn()
{
    QVParticle* particle = freeList;
    freeList = particle->next;
    particle->previous = nullptr;
    particle->next = emitter.liveList;
    if (emitter.liveList != nullptr) emitter.liveList->previous = particle;
    emitter.liveList = particle;

    QVParticle& p = *particle;
    p.position = emitter.position;
    if (hasSound)
        SoundManager.PlaySoundAtPos(emitter.soundName.c_str(), p.position.x, p.position.y, p.position.z,
                                    static_cast<enQVSoundCmd>(1));

    const double azimuth = emitter.azimuthBase + Random() * emitter.azimuthRange;
    const double elevation = emitter.elevationBase + Random() * emitter.elevationRange;
    const KrVector3 direction(static_cast<float>(-std::sin(azimuth) * std::cos(elevation)),
                              static_cast<float>(std::sin(elevation)),
                              static_cast<float>(std::cos(azimuth) * std::cos(elevation)));
    const float speed = static_cast<float>(emitter.speedBase + Random() * emitter.speedRange);
    p.velocity = direction * speed;

    KrVector3 start, end;
    for (int k = 0; k < 3; ++k)
        start[k] = static_cast<float>(emitter.startColourBase[k] + Random() * emitter.startColourRange[k]);
    for (int k = 0; k < 3; ++k)
        end[k] = static_cast<float>(emitter.endColourBase[k] + Random() * emitter.endColourRange[k]);
    p.colour = start;
    p.previousColour = start;

    p.life = Held(static_cast<std::int64_t>(emitter.lifeBase) + Extra(emitter.lifeExtra));
    // A file may give a life of 0 or less: such a particle fades by the
    // whole opacity and dies on its first step.
    const std::int32_t steps = p.life > 1 ? p.life : 1;
    p.opacity = 255;
    p.opacityStep = static_cast<float>(static_cast<std::uint8_t>(255 / steps));
    for (int k = 0; k < 3; ++k)
        p.colourStep[k] = (end[k] - start[k]) / static_cast<float>(steps);
    ++emitter.liveCount;
}

void QVParticleSystem::StepParticle(QVParticle& p)
{
    if (p.life >= 1) {
        p.previousPosition = p.position;
        p.position += p.velocity;
        p.velocity += emitter.acceleration;
        p.previousColour = p.colour;
        p.colour += p.colourStep;
        p.opacity = static_cast<std::uint8_t>(p.opacity - static_cast<std::uint8_t>(static_cast<int>(p.opacityStep)));
        --p.life;
        return;
    }
    p.position = KrVector3(ParkedAt, ParkedAt, ParkedAt);
    Apply(p);
    if (p.previous != nullptr)
        p.previous->next = p.next;
    else
        emitter.liveList = p.next;
    if (p.next != nullptr) p.next->previous = p.previous;
    p.previous = nullptr;
    p.next = freeList;
    freeList = &p;
    --emitter.liveCount;
}

void QVParticleSystem::Apply(QVParticle& p)
{
    for (int k = 0; k < 3; ++k)
        p.colour[k] = Clamped(p.colour[k]);
    if (vx_material* material = p.material; material != nullptr) {
        material->colour = Channel(p.colour.x) << 16 | Channel(p.colour.y) << 8 | Channel(p.colour.z);
        material->opacity = p.opacity;
        VxMaterialUpdate(material, VX_MATERIAL_UPDATE_SURFACE);
    }
    vx_actor* actor = p.actor;
    if (actor == nullptr) return;
    vx_matrix34& m = actor->t.t.mat;
    actor->t.type = VX_TRANSFORM_MATRIX34;
    if (p.camera != nullptr) {
        VxTransformToMatrix34(&m, &p.camera->t);
        const KrVector3 eye(m.m[3][0], m.m[3][1], m.m[3][2]);
        const KrVector3 d(eye.x - p.position.x, eye.y - p.position.y, eye.z - p.position.z);
        const float distance = d.length();
        if (distance < QVParticleSystem::NearDistance) {
            float s = distance / QVParticleSystem::NearDistance;
            if (s < QVParticleSystem::MinScale) s = QVParticleSystem::MinScale;
            ScaleMatrixAxes(m.m, s, s, s);
        }
    } else {
        VxMatrix34Identity(&m);
    }
    m.m[3][0] = p.position.x;
    m.m[3][1] = p.position.y;
    m.m[3][2] = p.position.z;
}
