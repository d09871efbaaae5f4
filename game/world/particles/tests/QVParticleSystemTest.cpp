// A particle system: its pool of camera-facing triangles, the effect file
// reader, births, steps, fading, the size near the camera and the actor an
// emitter follows.
#include "game/world/particles/QVParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/core/VxResource.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/tests/KrTestSupport.h"
#include "game/media/QVMediaHolds.h"
#include "game/media/QVModelHeader.h"
#include "game/world/collision/Grf.h"
#include "game/world/particles/tests/ParticleTestSupport.h"

namespace {

using particletest::ParticleTest;
using particletest::StatusLines;

using QVParticleSystemTest = ParticleTest;

// Counts live particles by walking the emitter's singly linked list from liveList through each
// next pointer until null. Tests compare this walk with the emitter's own liveCount, so the list
// and the counter must always agree.
int LiveCount(const QVParticleSystem& system)
{
    int n = 0;
    for (const QVParticle* p = system.GetEmitter().liveList; p != nullptr; p = p->next)
        ++n;
    return n;
}

// Construction must leave every one of the PoolSize records parked and hung under
// /Globals/Objects, seeing the fixture's camera. The test then inspects record 0's model and
// material in detail.
TEST_F(QVParticleSystemTest, EveryRecordIsAParkedTriangleUnderTheSceneObjects)
{
    QVParticleSystem system;
    vx_actor* objects = VxActorSearch(forum_->root, "/Globals/Objects");
    ASSERT_NE(objects, nullptr);
    for (int i = 0; i < QVParticleSystem::PoolSize; ++i) {
        const QVParticle& p = system.Particle(i);
        ASSERT_NE(p.actor, nullptr);
        EXPECT_EQ(p.actor->parent, objects);
        EXPECT_STREQ(p.actor->identifier, "particle");
        EXPECT_EQ(p.camera, camera_);
        // The records start as one chain in index order: record i points to record i + 1, and the
        // last record's next is null.
        EXPECT_EQ(p.next, i + 1 < QVParticleSystem::PoolSize ? &system.Particle(i + 1) : nullptr);
        // Row 3 of the actor's matrix is its translation. A parked record sits at 10000 on both x
        // and z.
        EXPECT_EQ(p.actor->t.t.mat.m[3][0], 10000.0f);
        EXPECT_EQ(p.actor->t.t.mat.m[3][2], 10000.0f);
    }
    const QVParticle& p = system.Particle(0);
    const vx_model* model = p.model;
    ASSERT_NE(model, nullptr);
    EXPECT_STREQ(model->identifier, "particle");
    ASSERT_EQ(model->nvertices, 3);
    ASSERT_EQ(model->nfaces, 1);
    // Each row is a corner as x, y, z, u, v. Only x and y (indices 0 and 1) and the map
    // coordinates u and v (indices 3 and 4) are compared.
    const float corners[3][5] = {{-0.1f, -0.1f, 0, 0, 0}, {0, 0.1f, 0, 1, 0}, {0.1f, -0.1f, 0, 0, 1}};
    for (int v = 0; v < 3; ++v) {
        EXPECT_EQ(model->vertices[v].p.v[0], corners[v][0]);
        EXPECT_EQ(model->vertices[v].p.v[1], corners[v][1]);
        EXPECT_EQ(model->vertices[v].map.v[0], corners[v][3]);
        EXPECT_EQ(model->vertices[v].map.v[1], corners[v][4]);
    }
    // The single face lists the three corners in reverse order: 2, 1, 0.
    EXPECT_EQ(model->faces[0].vertices[0], 2);
    EXPECT_EQ(model->faces[0].vertices[1], 1);
    EXPECT_EQ(model->faces[0].vertices[2], 0);
    EXPECT_EQ(model->faces[0].smoothing, 2);
    EXPECT_EQ(model->faces[0].flags, 2);
    // The registry marks a model whose faces name no material.
    EXPECT_EQ(model->flags & ~VX_MODF_FACES_WITHOUT_MATERIAL, 2);
    const vx_material* material = p.material;
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->identifier, "particle");
    EXPECT_EQ(material->opacity, 255);
    EXPECT_EQ(material->ka, 0.5f);
    EXPECT_EQ(material->kd, 0.5f);
    EXPECT_EQ(material->ks, 0.5f);
    EXPECT_EQ(material->power, 1.0f);
    EXPECT_EQ(material->flags, 0x220000u);
    EXPECT_EQ(material->index_base, 0);
    EXPECT_EQ(material->index_range, 255);
    EXPECT_EQ(material->mode, 4096u);
    EXPECT_EQ(material->blend_mode, 5);
    EXPECT_EQ(material->zwrite_mode, 3);
}

// The particles' materials are registered by their name: a script's
// texture change draws one with a picture's map, and the picture goes
// first. The material holds the map until the system goes, and then
// nothing of the system is left registered.
TEST_F(QVParticleSystemTest, AMapAParticlesMaterialIsDrawnWithOutlivesItsPicture)
{
    // The picture owns a 2 by 2 indexed map, registered under "youwon", and the test drops the
    // picture later while the system is still alive.
    auto picture = std::make_unique<QVMediaHolds>();
    vx_pixelmap* map = VxPixelmapAllocate(VX_PMT_INDEX_8, 2, 2, nullptr, 0);
    map->identifier = VxResStrDup(map, "youwon");
    VxMapAdd(map);
    picture->Own(map);
    {
        QVParticleSystem system;
        vx_material* material = VxMaterialFind("particle");
        ASSERT_NE(material, nullptr);
        // Drawing the particle material with the found map stands in for a script's texture
        // change. The picture is then reset, so from here on the material is the map's only
        // holder.
        QVMediaHolds::DrawWith(material, VxMapFind("youwon"));
        picture.reset();
        // The map is still registered and still the material's colour map even though the picture
        // that owned it is gone.
        EXPECT_EQ(VxMapFind("youwon"), map);
        EXPECT_EQ(material->colour_map, map);
    }
    // Once the system's scope has closed, no map, material or model under these names is
    // registered any more.
    EXPECT_EQ(VxMapFind("youwon"), nullptr);
    EXPECT_EQ(VxMaterialCount("particle"), 0);
    EXPECT_EQ(VxModelCount("particle"), 0);
}

TEST_F(QVParticleSystemTest, TheEmitterStartsWithTheEffectDefaults)
{
    QVParticleSystem system;
    const QVParticleEmitter& e = system.GetEmitter();
    EXPECT_EQ(e.id, 1919191);
    EXPECT_EQ(e.name, "Emitter");
    EXPECT_EQ(e.soundName, "NULL");
    EXPECT_EQ(e.secondName, "NULL");
    EXPECT_EQ(e.azimuthRange, 6.2831855f);
    EXPECT_EQ(e.elevationBase, 1.5707964f);
    EXPECT_EQ(e.elevationRange, 0.6981317f);
    EXPECT_EQ(e.speedBase, 0.05f);
    EXPECT_EQ(e.maxParticles, 200);
    EXPECT_EQ(e.birthsBase, 100);
    EXPECT_EQ(e.birthsExtra, 15);
    EXPECT_EQ(e.lifeBase, 60);
    EXPECT_EQ(e.lifeExtra, 15);
    // Only a few defaults are sampled here: endColourRange's z component and the downward pull of
    // acceleration.y.
    EXPECT_EQ(e.endColourRange.z, 0.2f);
    EXPECT_EQ(e.acceleration.y, -0.001f);
    EXPECT_EQ(e.state, PARTICLE_EMITTING);
}

TEST_F(QVParticleSystemTest, TheSparkleFileReadsIntoTheEmitter)
{
    Write("sparkle.pef", particletest::SparkleText);
    QVParticleSystem system;
    // The state is forced to stopping first, so the check below shows that a successful Read puts
    // the emitter back to emitting.
    system.GetEmitter().state = PARTICLE_STOPPING;
    ASSERT_TRUE(system.Read("sparkle.pef"));
    const QVParticleEmitter& e = system.GetEmitter();
    EXPECT_EQ(e.name, "sparkle");
    // The six angle and speed fields are gathered in file order, so the index printed on a failure
    // says which one differs.
    const float floats[] = {e.azimuthBase,    e.azimuthRange, e.elevationBase,
                            e.elevationRange, e.speedBase,    e.speedRange};
    const float wanted[] = {0.0f, 6.2831855f, 1.2f, 0.35f, 0.02f, 0.01f};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(floats[i], wanted[i]) << i;
    EXPECT_EQ(e.maxParticles, 40);
    EXPECT_EQ(e.birthsBase, 2);
    EXPECT_EQ(e.birthsExtra, 2);
    EXPECT_EQ(e.lifeBase, 30);
    EXPECT_EQ(e.lifeExtra, 15);
    // Five vectors are flattened into fifteen floats, where index i checks component i % 3 of
    // vector i / 3. For example, i = 13 is acceleration.y, expected to be -0.0005.
    const KrVector3 colours[] = {e.startColourBase, e.startColourRange, e.endColourBase, e.endColourRange,
                                 e.acceleration};
    const float wantedColours[15] = {1, 0.85f, 0.4f, 0, 0.1f, 0.2f, 0.6f, 0.3f, 0.1f, 0.1f, 0.1f, 0.1f, 0, -0.0005f, 0};
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(colours[i / 3][i % 3], wantedColours[i]) << i;
    EXPECT_EQ(e.soundName, "NULL");
    EXPECT_EQ(e.secondName, "NULL");
    EXPECT_EQ(e.state, PARTICLE_EMITTING);
    // With a sound name of "NULL", HasSound reports false. A file that reads well also puts
    // nothing on the status lines.
    EXPECT_FALSE(system.HasSound());
    EXPECT_TRUE(StatusLines().empty());
}

// One case of a file that Read rejects or cannot open. read is the expected return of Read. text
// and status use null for no file written and no status line expected.
struct BadFile {
    const char* name;
    const char* text;  // null: no file
    bool read;
    const char* status;  // null: nothing said
};

class QVParticleFileTest : public ParticleTest, public ::testing::WithParamInterface<BadFile> {};

// Whatever the failure, the emitter keeps its defaults. The test samples name, azimuthBase,
// maxParticles and acceleration.y for this.
TEST_P(QVParticleFileTest, ABadFileKeepsTheDefaults)
{
    const BadFile& c = GetParam();
    // The Missing case writes no file, so Read finds nothing to open.
    if (c.text != nullptr) Write("effect.pef", c.text);
    QVParticleSystem system;
    EXPECT_EQ(system.Read("effect.pef"), c.read);
    const QVParticleEmitter& e = system.GetEmitter();
    EXPECT_EQ(e.name, "Emitter");
    EXPECT_EQ(e.azimuthBase, 0.0f);
    EXPECT_EQ(e.maxParticles, 200);
    EXPECT_EQ(e.acceleration.y, -0.001f);
    if (c.status != nullptr) {
        ASSERT_EQ(StatusLines().size(), 1u);
        EXPECT_EQ(StatusLines()[0], c.status);
    } else {
        EXPECT_TRUE(StatusLines().empty());
    }
}

// A different version word, an empty file and a capitalised version word each fail with the same
// single status line. A missing file fails without saying anything. Each test is named from the
// case's name field.
INSTANTIATE_TEST_SUITE_P(Files, QVParticleFileTest,
                         ::testing::Values(BadFile{"NextVersion", "version1.1 sparkle 1 2 3 4 5 6 7 8 9 10 11\n", false,
                                                   "Invalid PEF file version\n"},
                                           BadFile{"Empty", "", false, "Invalid PEF file version\n"},
                                           BadFile{"VersionInCapitals", "VERSION1.0 sparkle\n", false,
                                                   "Invalid PEF file version\n"},
                                           BadFile{"Missing", nullptr, false, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

// Counting the version as word 1, "abc" is word 6, elevationRange. The fields before it are kept:
// name, azimuthBase, azimuthRange and elevationBase. That field and every later one keep their
// defaults. Read still returns true and sets the emitter emitting.
TEST_F(QVParticleSystemTest, ANumberThatDoesNotReadLeavesItAndEveryLaterField)
{
    Write("bad.pef", "version1.0 glow 0.5 2.5 1 abc 0.3 0.4 7 8 9 10 11 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 snd two\n");
    QVParticleSystem system;
    system.GetEmitter().state = PARTICLE_STOPPING;
    EXPECT_TRUE(system.Read("bad.pef"));
    const QVParticleEmitter& e = system.GetEmitter();
    EXPECT_EQ(e.name, "glow");
    EXPECT_EQ(e.azimuthBase, 0.5f);
    EXPECT_EQ(e.azimuthRange, 2.5f);
    EXPECT_EQ(e.elevationBase, 1.0f);
    // From the bad one on, the defaults.
    EXPECT_EQ(e.elevationRange, 0.6981317f);
    EXPECT_EQ(e.speedBase, 0.05f);
    EXPECT_EQ(e.maxParticles, 200);
    EXPECT_EQ(e.lifeBase, 60);
    EXPECT_EQ(e.startColourBase.x, 0.6f);
    EXPECT_EQ(e.soundName, "NULL");
    EXPECT_EQ(e.secondName, "NULL");
    EXPECT_EQ(e.state, PARTICLE_EMITTING);
}

// A number that is not finite is no angle, speed or colour: it ends the
// reading as a number that does not read does.
TEST_F(QVParticleSystemTest, ANumberThatIsNotFiniteLeavesItAndEveryLaterField)
{
    // "1e39" is finite in text but too large for a float. Like nan and the infinities, it stops
    // the reading at elevationRange, keeping elevationBase and leaving the defaults after it.
    for (const char* number : {"nan", "inf", "-INF", "1e39", "infinity", "NAN(1)"}) {
        SCOPED_TRACE(number);
        Write("bad.pef", std::string("version1.0 glow 0.5 2.5 1 ") + number +
                             " 0.3 0.4 7 8 9 10 11 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 snd two\n");
        QVParticleSystem system;
        EXPECT_TRUE(system.Read("bad.pef"));
        const QVParticleEmitter& e = system.GetEmitter();
        EXPECT_EQ(e.elevationBase, 1.0f);
        EXPECT_EQ(e.elevationRange, 0.6981317f);
        EXPECT_EQ(e.speedBase, 0.05f);
        EXPECT_EQ(e.soundName, "NULL");
    }
}

// A number that ends the reading is said once, naming the file and the
// word where it stopped; the end of the file ends it silently.
TEST_F(QVParticleSystemTest, ANumberThatEndsTheReadingIsNamedOnceWithTheFileAndTheWord)
{
    // Each case gives the word placed at word 6 and the exact trace expected. With "0.2" the
    // 13-word file simply runs out, and nothing is said.
    const struct {
        const char* number;
        const char* warning;  // empty: none
    } cases[] = {
        {"nan",
         "Warning: word 6 of particle effect file bad.pef, nan, is not a finite number; the reading stops there.\n"},
        {"-inf",
         "Warning: word 6 of particle effect file bad.pef, -inf, is not a finite number; the reading stops "
         "there.\n"},
        {"abc", "Warning: word 6 of particle effect file bad.pef, abc, is not a number; the reading stops there.\n"},
        {"0.2", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        // This file holds only 13 words, so even a good sixth word leaves the reading ending at
        // the end of the file.
        Write("bad.pef", std::string("version1.0 glow 0.5 2.5 1 ") + c.number + " 0.3 0.4 7 8 9 10 11\n");
        QVParticleSystem system;
        krtest::TraceCapture trace;
        EXPECT_TRUE(system.Read("bad.pef"));
        // The whole capture must equal the warning exactly, so a warning appears once and never
        // twice.
        EXPECT_EQ(trace.all(), c.warning);
    }
}

// Huge finite speeds and accelerations (3e38) carried the particles'
// places to infinity within a few passes; beyond a million units a pass
// they end the reading as a number that is not finite does, and the
// particles stay finite.
TEST_F(QVParticleSystemTest, ASpeedOrAccelerationBeyondAMillionEndsTheReadingAndTheParticlesStayFinite)
{
    // Counting from the version as word 1, word 7 is speedBase, word 8 is speedRange and word 27
    // is acceleration.y. Each case puts a value beyond a million at one of these positions.
    const struct {
        const char* text;
        const char* word;
    } cases[] = {
        {"version1.0 glow 0 6.28 1.57 0.69 3e38 0 20 5 0 30 0 1 1 1 0 0 0 1 1 1 0 0 0 0 -0.001 0 NULL NULL\n",
         "word 7 of particle effect file huge.pef, 3e38, is beyond"},
        {"version1.0 glow 0 6.28 1.57 0.69 0.05 -2e6 20 5 0 30 0 1 1 1 0 0 0 1 1 1 0 0 0 0 -0.001 0 NULL NULL\n",
         "word 8 of particle effect file huge.pef, -2e6, is beyond"},
        {"version1.0 glow 0 6.28 1.57 0.69 0.05 0.01 20 5 0 30 0 1 1 1 0 0 0 1 1 1 0 0 0 0 3e38 0 NULL NULL\n",
         "word 27 of particle effect file huge.pef, 3e38, is beyond"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Write("huge.pef", c.text);
        QVParticleSystem system;
        krtest::TraceCapture trace;
        EXPECT_TRUE(system.Read("huge.pef"));
        // Only the part naming the word and "is beyond" is matched, not the whole sentence.
        EXPECT_NE(trace.all().find(c.word), std::string::npos) << trace.all();
        EXPECT_LE(std::fabs(system.GetEmitter().speedBase), 1.0e6f);
        EXPECT_LE(std::fabs(system.GetEmitter().acceleration.y), 1.0e6f);
        // Ten passes must leave every record in the pool, live or parked, at a finite position.
        for (int pass = 0; pass < 10; ++pass) {
            system.Step();
            for (int i = 0; i < QVParticleSystem::PoolSize; ++i) {
                const KrVector3& at = system.Particle(i).position;
                ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z))
                    << "particle " << i << " after pass " << pass;
            }
        }
    }
    // A million a pass still reads.
    Write("fast.pef",
          "version1.0 glow 0 6.28 1.57 0.69 1e6 0 20 5 0 30 0 1 1 1 0 0 0 1 1 1 0 0 0 0 -1e6 0 NULL NULL\n");
    // Both 1e6 and -1e6 are kept as written, so the bound includes a million itself.
    QVParticleSystem system;
    EXPECT_TRUE(system.Read("fast.pef"));
    EXPECT_EQ(system.GetEmitter().speedBase, 1.0e6f);
    EXPECT_EQ(system.GetEmitter().acceleration.y, -1.0e6f);
}

TEST_F(QVParticleSystemTest, AFileWithWindowsLineEndsReadsItsLastWordWithoutTheCarriageReturn)
{
    std::string text = particletest::SparkleText;
    std::string crlf;
    // Every line feed becomes a carriage return followed by a line feed.
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // The last two words become "NULL" and "<NULL>". The name is also followed by a line break, so
    // a break between words still separates them.
    crlf.replace(crlf.find("NULL NULL"), 9, "NULL <NULL>");
    crlf.replace(crlf.find("sparkle"), 7, "sparkle\r\n");
    Write("crlf.pef", crlf);
    QVParticleSystem system;
    ASSERT_TRUE(system.Read("crlf.pef"));
    EXPECT_EQ(system.GetEmitter().name, "sparkle");
    EXPECT_EQ(system.GetEmitter().soundName, "NULL");
    // "<NULL>" reads back as an empty word, the same form Write uses for an empty name.
    EXPECT_EQ(system.GetEmitter().secondName, "");
    EXPECT_EQ(system.GetEmitter().acceleration.y, -0.0005f);
}

// The defaults give birthsBase 100 with birthsExtra 15. The test bounds the first pass to 100
// through 114. The second pass would pass 200 but stops at maxParticles, and no particle dies this
// early with a life of at least 60.
TEST_F(QVParticleSystemTest, ADefaultSystemHasItsMaximumOnItsSecondPass)
{
    QVParticleSystem system;
    system.Step();
    const int first = system.GetEmitter().liveCount;
    EXPECT_GE(first, 100);
    EXPECT_LE(first, 114);
    EXPECT_EQ(LiveCount(system), first);
    system.Step();
    EXPECT_EQ(system.GetEmitter().liveCount, 200);
    EXPECT_EQ(LiveCount(system), 200);
}

// A maximum of 1000 with 300 births a pass still stops at 210 live on both passes. The test takes
// 210 as the whole pool.
TEST_F(QVParticleSystemTest, AMaximumAboveThePoolStillGivesThePoolAtMost)
{
    QVParticleSystem system;
    system.GetEmitter().maxParticles = 1000;
    system.GetEmitter().birthsBase = 300;
    system.Step();
    EXPECT_EQ(system.GetEmitter().liveCount, 210);
    system.Step();
    EXPECT_EQ(system.GetEmitter().liveCount, 210);
    EXPECT_EQ(LiveCount(system), 210);
}

TEST_F(QVParticleSystemTest, AParticleMovesFadesAndIsParkedWhenItDies)
{
    QVParticleSystem system;
    QVParticleEmitter& e = system.GetEmitter();
    // One birth of life 3, placed at (1, 2, -30).
    e.birthsBase = 1;
    e.birthsExtra = 0;
    e.lifeBase = 3;
    e.lifeExtra = 0;
    e.position = KrVector3(1, 2, -30);
    system.Step();
    ASSERT_EQ(e.liveCount, 1);
    // Stopping ends births, so the single particle is followed alone until it dies.
    e.state = PARTICLE_STOPPING;
    const QVParticle* p = e.liveList;
    EXPECT_EQ(p->opacity, 255);
    // Each step removes opacityStep, so opacity goes 255, 170, 85, 0 over three steps.
    EXPECT_EQ(p->opacityStep, 85.0f);  // 255 / 3
    EXPECT_EQ(p->life, 3);
    const KrVector3 born = p->position;
    EXPECT_EQ(born.x, 1.0f);
    EXPECT_EQ(born.z, -30.0f);
    const KrVector3 v = p->velocity;
    system.Step();
    EXPECT_EQ(p->life, 2);
    EXPECT_EQ(p->opacity, 170);
    // The position moves by the old velocity, and then the velocity gains the default
    // acceleration.y of -0.001.
    EXPECT_FLOAT_EQ(p->position.y, born.y + v.y);
    EXPECT_FLOAT_EQ(p->velocity.y, v.y - 0.001f);
    // The actor's translation and the material's opacity follow the particle's own values after
    // each step.
    EXPECT_FLOAT_EQ(p->actor->t.t.mat.m[3][1], p->position.y);
    EXPECT_EQ(p->material->opacity, 170);
    system.Step();
    system.Step();
    // After three steps both life and opacity are 0, yet the particle still counts as live. The
    // fourth step removes it, parks it at 10000, and turns the stopping emitter finished.
    EXPECT_EQ(p->life, 0);
    EXPECT_EQ(p->opacity, 0);
    EXPECT_EQ(e.liveCount, 1);
    system.Step();
    EXPECT_EQ(e.liveCount, 0);
    EXPECT_EQ(e.liveList, nullptr);
    EXPECT_EQ(p->position.x, 10000.0f);
    EXPECT_EQ(p->actor->t.t.mat.m[3][1], 10000.0f);
    EXPECT_EQ(e.state, PARTICLE_FINISHED);
}

// A life of 0 would divide 255 by zero: such a particle takes all its
// opacity and its whole colour change at once and dies on its first step.
TEST_F(QVParticleSystemTest, ALifeOfZeroDiesOnItsFirstStep)
{
    // Words 10 to 13 give 4 births, no extra, and a life of 0 with no extra. The start colour is 1
    // 1 1 and the end colour is 0 0 0.
    Write("flash.pef", "version1.0 flash 0 0 0 0 0 0 10 4 0 0 0 1 1 1 0 0 0 0 0 0 0 0 0 0 0 0 NULL NULL\n");
    QVParticleSystem system;
    ASSERT_TRUE(system.Read("flash.pef"));
    system.Step();
    QVParticleEmitter& e = system.GetEmitter();
    ASSERT_EQ(e.liveCount, 4);
    const QVParticle* p = e.liveList;
    EXPECT_EQ(p->life, 0);
    EXPECT_EQ(p->opacityStep, 255.0f);
    // colourStep.x is the end 0 minus the start 1, so the whole change happens in one step. The y
    // component is only checked to be finite.
    EXPECT_EQ(p->colourStep.x, -1.0f);
    EXPECT_TRUE(std::isfinite(p->colourStep.y));
    e.state = PARTICLE_STOPPING;
    system.Step();
    EXPECT_EQ(e.liveCount, 0);
    EXPECT_EQ(e.state, PARTICLE_FINISHED);
}

// One case: the particle's distance in front of the camera along -z, and the scale expected on all
// three diagonal entries.
struct Nearness {
    float distance;
    float scale;
};

class QVParticleSizeTest : public ParticleTest, public ::testing::WithParamInterface<Nearness> {};

TEST_P(QVParticleSizeTest, NearTheCameraAParticleShrinks)
{
    QVParticleSystem system;
    // Apply works on a copy of record 0, which shares that record's actor and material, so the
    // matrix read back is the actor's.
    QVParticle p = system.Particle(0);
    p.position = KrVector3(0, 0, -GetParam().distance);
    QVParticleSystem::Apply(p);
    const vx_matrix34& m = p.actor->t.t.mat;
    EXPECT_FLOAT_EQ(m.m[0][0], GetParam().scale);
    EXPECT_FLOAT_EQ(m.m[1][1], GetParam().scale);
    EXPECT_FLOAT_EQ(m.m[2][2], GetParam().scale);
    EXPECT_EQ(m.m[3][2], -GetParam().distance);
}

// The expected scales match distance / 20 held between 0.3 and 1. For example, 10 gives 0.5, 19
// gives 0.95, 6 and nearer give 0.3, and 20 and beyond give 1.
INSTANTIATE_TEST_SUITE_P(Distances, QVParticleSizeTest,
                         ::testing::Values(Nearness{0.0f, 0.3f}, Nearness{5.0f, 0.3f}, Nearness{6.0f, 0.3f},
                                           Nearness{10.0f, 0.5f}, Nearness{19.0f, 0.95f}, Nearness{20.0f, 1.0f},
                                           Nearness{60.0f, 1.0f}));

TEST_F(QVParticleSystemTest, ATriangleTakesTheCamerasTurnAndTheClampedColour)
{
    // The camera turned a quarter about y, at (0, 0, 40).
    vx_matrix34& cam = camera_->t.t.mat;
    // The camera's rotation rows are set to a quarter turn. Apply copies that turn into the
    // particle's matrix, so the triangle takes the camera's turn.
    cam.m[0][0] = 0;
    cam.m[0][2] = -1;
    cam.m[2][0] = 1;
    cam.m[2][2] = 0;
    cam.m[3][2] = 40;
    QVParticleSystem system;
    QVParticle p = system.Particle(0);
    p.position = KrVector3(3, 4, 5);
    // 1.5 clamps to 1 and -2 clamps to 0, while 0.5 stays. The packed colour 0xFF7F00 holds 255,
    // then 127 (0.5 × 255 truncated), then 0.
    p.colour = KrVector3(1.5f, 0.5f, -2.0f);
    p.opacity = 99;
    QVParticleSystem::Apply(p);
    const vx_matrix34& m = p.actor->t.t.mat;
    EXPECT_EQ(m.m[0][2], -1.0f);
    EXPECT_EQ(m.m[2][0], 1.0f);
    EXPECT_EQ(m.m[3][0], 3.0f);
    EXPECT_EQ(m.m[3][1], 4.0f);
    // The translation is the particle's own position; the camera's z of 40 does not enter it.
    EXPECT_EQ(m.m[3][2], 5.0f);
    EXPECT_EQ(p.colour.x, 1.0f);
    EXPECT_EQ(p.colour.z, 0.0f);
    EXPECT_EQ(p.material->colour, 0xFF7F00u);
    EXPECT_EQ(p.material->opacity, 99);
}

TEST_F(QVParticleSystemTest, AnEmitterFollowsTheActorItHangsOn)
{
    vx_actor* objects = VxActorSearch(forum_->root, "/Globals/Objects");
    // A lamp at x 10 with a two-vertex model whose first vertex is (1, 2, 3), and under it a
    // model-less "hook" at y 7.
    vx_actor* lamp = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
    lamp->identifier = const_cast<char*>("lamp");
    lamp->t.type = VX_TRANSFORM_MATRIX34;
    VxMatrix34Identity(&lamp->t.t.mat);
    lamp->t.t.mat.m[3][0] = 10;
    vx_model* model = VxModelAllocate("lamp_model", 2, 0);
    model->vertices[0].p = vx_vector3{{1, 2, 3}};
    lamp->model = model;
    VxActorAdd(objects, lamp);
    vx_actor* group = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    group->identifier = const_cast<char*>("hook");
    group->t.type = VX_TRANSFORM_MATRIX34;
    VxMatrix34Identity(&group->t.t.mat);
    group->t.t.mat.m[3][1] = 7;
    VxActorAdd(lamp, group);

    struct Case {
        const char* name;
        vx_actor* found;
        KrVector3 position;
    } cases[] = {
        {"lamp", lamp, {11, 2, 3}},  // its model's first corner, in its place
        {"hook", group, {0, 7, 0}},  // no model: where it stands
        {"nothing", nullptr, {0, 0, 0}},
    };
    // For each name, the emitter attaches, and one pass with no births moves it. The lamp gives
    // its first vertex shifted by its own x of 10. The hook gives its own translation alone,
    // without the lamp's x. An unknown name leaves attachedActor null and the position at the
    // origin.
    for (const Case& c : cases) {
        QVParticleSystem system;
        QVParticleEmitter& e = system.GetEmitter();
        e.AttachToActor(c.name);
        EXPECT_EQ(e.attachedActor, c.found) << c.name;
        e.birthsBase = 0;
        e.birthsExtra = 0;
        system.Step();
        EXPECT_EQ(e.position.x, c.position.x) << c.name;
        EXPECT_EQ(e.position.y, c.position.y) << c.name;
        EXPECT_EQ(e.position.z, c.position.z) << c.name;
    }
    // The lamp's model pointer is cleared before the actor is freed, and the model is then freed
    // on its own.
    lamp->model = nullptr;
    VxActorFree(lamp);
    VxModelFree(model);
}

// An effect written to a file reads back as the same effect: every token
// in its order followed by one blank, an empty word as "<NULL>", numbers
// exactly; the file is readable by all and a bad name writes nothing.
TEST_F(QVParticleSystemTest, AnEffectWrittenReadsBackTheSame)
{
    // The values sit at edges: an empty second name, a negative births base, birthsExtra at the
    // largest int, and both tiny and large floats.
    QVParticleSystem written;
    QVParticleEmitter& w = written.GetEmitter();
    w.name = "glow";
    w.secondName = "";
    w.azimuthBase = 0.1f;
    w.azimuthRange = 3.1415927f;
    w.elevationBase = -0.3f;
    w.elevationRange = 1.0e-7f;
    w.speedBase = 0.07f;
    w.speedRange = 123456.79f;
    w.maxParticles = 77;
    w.birthsBase = -3;
    w.birthsExtra = 2147483647;
    w.lifeBase = 9;
    w.lifeExtra = 0;
    w.startColourBase = KrVector3(0.3f, 0.2f, 0.1f);
    w.startColourRange = KrVector3(0.05f, 0.06f, 0.07f);
    w.endColourBase = KrVector3(1.0f, 0.0f, 0.5f);
    w.endColourRange = KrVector3(0.01f, 0.02f, 0.03f);
    w.acceleration = KrVector3(0.0f, -0.0005f, 1.0e-6f);
    ASSERT_TRUE(written.Write("glow.pef"));

    std::ifstream in(dir_ / "glow.pef", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Floats are written with nine significant digits, e.g. 0.1f as 0.100000001, which reads back
    // to the same float. Every word, the last included, is followed by one blank. The empty second
    // name appears as "<NULL>".
    EXPECT_EQ(text,
              "version1.0 glow 0.100000001 3.14159274 -0.300000012 1.00000001e-07 0.0700000003 123456.789 77 -3 "
              "2147483647 9 0 0.300000012 0.200000003 0.100000001 0.0500000007 0.0599999987 0.0700000003 1 0 0.5 "
              "0.00999999978 0.0199999996 0.0299999993 0 -0.000500000024 9.99999997e-07 NULL <NULL> ");
    // Permission bits must be exactly owner read and write, group read and others read.
    EXPECT_EQ(std::filesystem::status(dir_ / "glow.pef").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read | std::filesystem::perms::others_read);

    QVParticleSystem read;
    // The read-back system starts stopping, and a successful Read sets it to emitting.
    read.GetEmitter().state = PARTICLE_STOPPING;
    ASSERT_TRUE(read.Read("glow.pef"));
    const QVParticleEmitter& r = read.GetEmitter();
    EXPECT_EQ(r.name, w.name);
    EXPECT_EQ(r.soundName, w.soundName);
    EXPECT_EQ(r.secondName, "");
    const float wFloats[] = {w.azimuthBase,    w.azimuthRange, w.elevationBase,
                             w.elevationRange, w.speedBase,    w.speedRange};
    const float rFloats[] = {r.azimuthBase,    r.azimuthRange, r.elevationBase,
                             r.elevationRange, r.speedBase,    r.speedRange};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(rFloats[i], wFloats[i]) << i;
    EXPECT_EQ(r.maxParticles, 77);
    EXPECT_EQ(r.birthsBase, -3);
    EXPECT_EQ(r.birthsExtra, 2147483647);
    EXPECT_EQ(r.lifeBase, 9);
    EXPECT_EQ(r.lifeExtra, 0);
    EXPECT_EQ(r.startColourBase, w.startColourBase);
    EXPECT_EQ(r.startColourRange, w.startColourRange);
    EXPECT_EQ(r.endColourBase, w.endColourBase);
    EXPECT_EQ(r.endColourRange, w.endColourRange);
    EXPECT_EQ(r.acceleration, w.acceleration);
    EXPECT_EQ(r.state, PARTICLE_EMITTING);
    // FileText returns the read text byte for byte equal to what Write produced.
    EXPECT_EQ(read.FileText(), text);

    // A file that cannot be made leaves nothing behind and says so.
    EXPECT_FALSE(written.Write("no-such-folder/glow.pef"));
    // A null name also fails, returning false.
    EXPECT_FALSE(written.Write(nullptr));
}

// A wall at x = 5 facing -x, with its collision geometry.
class QVParticleWallTest : public ParticleTest {
protected:
    // Builds a square wall in the plane x = 5 from two triangles, spanning -5 to 5 in y and z.
    // GrPrepHobbinsModel prepares its collision face data, which must exist afterwards.
    void SetUp() override
    {
        ParticleTest::SetUp();
        model_ = VxModelAllocate("wall", 4, 2);
        const vx_vector3 corners[4] = {{{5, -5, -5}}, {{5, 5, -5}}, {{5, -5, 5}}, {{5, 5, 5}}};
        for (int i = 0; i < 4; ++i)
            model_->vertices[i].p = corners[i];
        const int faces[2][3] = {{0, 2, 1}, {2, 3, 1}};
        for (int f = 0; f < 2; ++f)
            for (int k = 0; k < 3; ++k)
                model_->faces[f].vertices[k] = static_cast<vx_uint16>(faces[f][k]);
        wall_ = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
        wall_->model = model_;
        GrPrepHobbinsModel(wall_);
        ASSERT_NE(GrGetFaceData(model_), nullptr);
    }
    void TearDown() override
    {
        // The collision preparation leaves a QVModelHeader in the model's user pointer. TearDown
        // deletes it and clears the pointer before freeing the actor and the model.
        delete static_cast<QVModelHeader*>(model_->user);
        model_->user = nullptr;
        VxActorFree(wall_);
        VxModelFree(model_);
        ParticleTest::TearDown();
    }
    vx_model* model_ = nullptr;
    vx_actor* wall_ = nullptr;
};

// The probe reaches one unit from where the particle's step began along
// the step's direction, as a sphere of radius 0.5; a particle that did
// not move probes along +x.
TEST_F(QVParticleWallTest, AParticleMeetsTheWallWithinAUnitAlongItsStep)
{
    // The diagonal step (5, 5, 0) has unit direction components of 0.70710677. Along it, the same
    // x reach takes 0.48 / diagonal of the probe.
    const float diagonal = 0.70710677f;
    const struct {
        KrVector3 previous, position;
        bool hit;
        float t;
    } kCases[] = {
        {{4, 0, 0}, {4.01f, 0, 0}, true, 0.48f},
        {{4, 0, 0}, {4, 0, 0}, true, 0.48f},
        {{4, 1, 1}, {4, 1, 1.0000001f}, true, 0.48f},
        {{4, 1, 1}, {4, 1, 1.0000004f}, false, 0},
        {{4, 0, 0}, {9, 5, 0}, true, 0.48f / diagonal},
        {{4, 0, 0}, {3, 0, 0}, false, 0},
        {{2, 0, 0}, {2.5f, 0, 0}, false, 0},
        {{4, 0, 0}, {4, 0, 3}, false, 0},
        {{4, 9, 0}, {5, 9, 0}, false, 0},
        {{6, 0, 0}, {7, 0, 0}, false, 0},
    };
    // From x 4 straight on, the hit comes at t 0.48. A z change of 1e-7 still probes along +x and
    // hits, but 4e-7 counts as a step along z and misses. Stepping away, starting at x 2, moving
    // parallel, at y 9 beyond the wall's edge, or starting behind it at x 6 all miss.
    for (const auto& c : kCases) {
        QVParticle particle;
        particle.previousPosition = c.previous;
        particle.position = c.position;
        // t and normal start at values a hit must overwrite. They are only checked when a hit is
        // expected.
        float t = -9.0f;
        KrVector3 normal{9, 9, 9};
        SCOPED_TRACE(testing::Message() << c.previous << " to " << c.position);
        ASSERT_EQ(QVParticleSystem::HitsModel(particle, wall_, t, normal), c.hit);
        if (!c.hit) continue;
        EXPECT_FLOAT_EQ(t, c.t);
        // The reported normal is the wall's facing, -x.
        EXPECT_EQ(normal, KrVector3(-1, 0, 0));
    }
    QVParticle particle;
    float t = 0;
    KrVector3 normal;
    // An actor pointer of null reports no hit.
    EXPECT_FALSE(QVParticleSystem::HitsModel(particle, nullptr, t, normal));
}

}  // namespace
