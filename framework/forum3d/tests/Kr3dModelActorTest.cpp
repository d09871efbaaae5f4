/*
 * Checks Kr3dModelActor::init against a helper table whose functions do nothing but log their
 * calls into the shared Recorder. The fixture points g_recorder at its own recorder before it
 * installs the helpers and removes them in the reverse order. The tests fix the call order: model,
 * shade and texture with the actor's ids, then three get/set rounds on the node transform. A set
 * is skipped when its get fails, and nothing is called without a delegate or without helpers.
 */
#include "framework/forum3d/Kr3dModelActor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/KrDelegate.h"

namespace {

// Records what the model actor asks of its delegate; the node's transform
// starts as the identity.
struct Recorder {
    std::vector<std::string> calls;
    KrTransform transform = KrTransform::identity();
    bool readable = true;
};
Recorder* g_recorder = nullptr;

// Reports success unless the id is -1; init continues either way, as the no-media test shows.
int setModel(KrDelegate*, int id)
{
    g_recorder->calls.push_back("model " + std::to_string(id));
    return id != -1;
}
int setShade(KrDelegate*, int id)
{
    g_recorder->calls.push_back("shade " + std::to_string(id));
    return id != -1;
}
int setTexture(KrDelegate*, int id)
{
    g_recorder->calls.push_back("texture " + std::to_string(id));
    // Always fails, yet the transform rounds still follow.
    return 0;
}
int getTransform(KrDelegate*, KrTransform& t)
{
    g_recorder->calls.push_back("get");
    // Leaves t unwritten and returns 0, and init then skips the matching set.
    if (!g_recorder->readable) return 0;
    t = g_recorder->transform;
    return 1;
}
int setTransform(KrDelegate*, const KrTransform& t)
{
    g_recorder->calls.push_back("set");
    g_recorder->transform = t;
    return 1;
}
// Positional aggregate initialisation: the order must match the fields of Kr3dModelActorHelpers.
const Kr3dModelActorHelpers kHelpers = {setModel, setShade, setTexture, getTransform, setTransform};

class ModelActor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The helpers dereference g_recorder, so it is set before they can be called.
        g_recorder = &recorder;
        kr3dSetModelActorHelpers(&kHelpers);
    }
    void TearDown() override
    {
        kr3dSetModelActorHelpers(nullptr);
        g_recorder = nullptr;
    }
    Recorder recorder;
};

TEST_F(ModelActor, StartsUnplacedWithoutMedia)
{
    Kr3dModelActor* actor = krCreate3dModelActor();
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->translation.x, 0.0f);
    EXPECT_EQ(actor->translation.z, 0.0f);
    EXPECT_EQ(actor->rotation.w, 1.0f);
    EXPECT_EQ(actor->rotation.x, 0.0f);
    EXPECT_EQ(actor->scale, 1.0f);
    EXPECT_EQ(actor->modelId, -1);
    EXPECT_EQ(actor->textureId, -1);
    EXPECT_EQ(actor->shadeTableId, -1);
    delete actor;
}

TEST_F(ModelActor, InitSetsMediaThenTranslationRotationAndScale)
{
    Kr3dModelActor actor;
    new KrDelegate(&actor);  // the actor owns it
    actor.modelId = 4;
    actor.shadeTableId = 5;
    actor.textureId = 6;
    actor.translation.setValue(1.0f, 2.0f, 3.0f);
    actor.rotation.setValue(KrVector3(0.0f, 1.0f, 0.0f), 3.14159265f / 2.0f);
    actor.scale = 2.0f;
    actor.init();
    // One get/set round each for translation, rotation and scale, in that order.
    std::vector<std::string> expected = {"model 4", "shade 5", "texture 6", "get", "set", "get", "set", "get", "set"};
    EXPECT_EQ(recorder.calls, expected);

    KrVector3 t, s;
    recorder.transform.getTranslation(t);
    recorder.transform.getScale(s);
    EXPECT_FLOAT_EQ(t.x, 1.0f);
    EXPECT_FLOAT_EQ(t.y, 2.0f);
    EXPECT_FLOAT_EQ(t.z, 3.0f);
    EXPECT_NEAR(s.x, 2.0f, 1e-5f);
    EXPECT_NEAR(s.y, 2.0f, 1e-5f);
    EXPECT_NEAR(s.z, 2.0f, 1e-5f);
    KrTransform expectedTransform;
    // The combined result must equal one transform built from all three parts, with the uniform
    // scale 2.
    expectedTransform.setTransform(actor.translation, actor.rotation, KrVector3(2.0f, 2.0f, 2.0f));
    EXPECT_TRUE(recorder.transform.equals(expectedTransform, 1e-4f));
}

TEST_F(ModelActor, WithoutMediaTheTransformIsStillWritten)
{
    Kr3dModelActor actor;
    new KrDelegate(&actor);
    actor.translation.setValue(0.0f, 5.0f, 0.0f);
    actor.init();
    std::vector<std::string> expected = {"model -1", "shade -1", "texture -1", "get", "set",
                                         "get",      "set",      "get",        "set"};
    EXPECT_EQ(recorder.calls, expected);
    // The translation lives in row 3 of the matrix, so y is [3][1].
    EXPECT_FLOAT_EQ(recorder.transform[3][1], 5.0f);
}

TEST_F(ModelActor, UnreadableTransformIsNotWritten)
{
    Kr3dModelActor actor;
    new KrDelegate(&actor);
    recorder.readable = false;
    actor.init();
    std::vector<std::string> expected = {"model -1", "shade -1", "texture -1", "get", "get", "get"};
    EXPECT_EQ(recorder.calls, expected);
}

TEST_F(ModelActor, WithoutDelegateOrHelpersNothingHappens)
{
    // No KrDelegate is attached here.
    Kr3dModelActor bare;
    bare.init();
    EXPECT_TRUE(recorder.calls.empty());
    // Removed here as well, so the second actor has a delegate but no helpers; TearDown removing
    // them again is harmless.
    kr3dSetModelActorHelpers(nullptr);
    Kr3dModelActor actor;
    new KrDelegate(&actor);
    actor.init();
    EXPECT_TRUE(recorder.calls.empty());
}

}  // namespace
