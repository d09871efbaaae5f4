#include "game/ui/QVImageManager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "engine/datafile/VxPixelmapDatafile.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjRegistry.h"
#include "framework/KrForum.h"
#include "framework/KrLoad.h"
#include "framework/display/tests/KrDisplayTestSupport.h"
#include "framework/forum3d/Kr3dForum.h"
#include "game/base/QVScreenSpec.h"
#include "game/base/QvText.h"
#include "game/ui/QVImageBar.h"
#include "game/ui/QVImageChat.h"
#include "game/ui/QVImageGeometryPixelMap.h"
#include "game/ui/QVImagePixelMap.h"
#include "platform/FileSystem.h"

namespace {

using Spec = QVPixelMap::ImageFileSpec;
using Ticket = QVImageManager::Ticket;

const std::string kImages = QEL_SOURCE_DIR "/engine/tests/images/";
// The pictures the tests draw are in the back buffer's own pixel format
// (the engine's copy does not convert): 5 by 3, red at the top-left, blue
// at the bottom-right, green elsewhere.
constexpr vx_uint32 kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F;
const std::string kPictureDir =
    (std::filesystem::temp_directory_path() / ("qvimages-" + std::to_string(getpid()))).string();
const std::string kPictureFile = kPictureDir + "/hud.pix";
const Spec kPicture(4u, kPictureFile.c_str());
// Another picture, of another format: it loads but cannot be copied.
const Spec kOtherPicture(3u, (kImages + "tc24.tga").c_str());

class QVImageManagerTest : public krtest::BackBufferTest {
protected:
    void SetUp() override
    {
        BackBufferTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(back->type, VX_PMT_RGB_565);
        writePicture();
        processScreenSpec.SetPixelMap(nullptr);
        QVImageManagerOpen(nullptr);
    }

    void TearDown() override
    {
        QVImageManagerClose();
        processScreenSpec.SetPixelMap(nullptr);
        BackBufferTest::TearDown();
        std::filesystem::remove_all(kPictureDir);
    }

    static void writePicture()
    {
        std::filesystem::create_directories(kPictureDir);
        vx_pixelmap* pm = VxPixelmapAllocate(VX_PMT_RGB_565, 5, 3, nullptr, 0);
        ASSERT_NE(pm, nullptr);
        VxPixelmapFill(pm, kGreen);
        VxPixelmapRectangleFill(pm, 0, 0, 1, 1, kRed);
        VxPixelmapRectangleFill(pm, 4, 2, 1, 1, kBlue);
        EXPECT_EQ(VxPixelmapSave(kPictureFile.c_str(), pm), 1u);
        VxPixelmapFree(pm);
    }

    void drawAll()
    {
        VxPixelmapFill(back, 0);
        processImageManager.DrawAll();
    }

    // The bounds and number of the pixels of that value.
    struct Box {
        int left, top, right, bottom;  // inclusive
        int lit;
    };
    Box litBox(vx_uint32 value) const
    {
        Box b{1 << 20, 1 << 20, -1, -1, 0};
        for (int y = 0; y < back->height; ++y)
            for (int x = 0; x < back->width; ++x) {
                if (at(x, y) != value) continue;
                ++b.lit;
                b.left = std::min(b.left, x), b.right = std::max(b.right, x);
                b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
            }
        return b;
    }
};

TEST_F(QVImageManagerTest, NothingIsMadeWithoutListsAndANullTicketIsHarmless)
{
    QVImageManagerClose();
    EXPECT_FALSE(processImageManager.IsInitialised());
    EXPECT_EQ(processImageManager.CreateBar(0, 0, 1, 1, 5), nullptr);
    EXPECT_EQ(processImageManager.CreateChat(0, 0, 1, 1), nullptr);
    EXPECT_EQ(processImageManager.CreatePixelMap(kPicture, 0, 0), nullptr);
    EXPECT_EQ(processImageManager.CreateGeometryPixelMap(kPicture, 0, 0, -1, -1), nullptr);
    EXPECT_EQ(processImageManager.PictureCount(), 0u);  // nothing loaded either
    processImageManager.DrawAll();
    QVImageManagerOpen(nullptr);

    processImageManager.Delete(nullptr);
    processImageManager.MoveTo(nullptr, 3, 4);
    processImageManager.BringToFront(nullptr);
    processImageManager.SendToBack(nullptr);
    EXPECT_EQ(processImageManager.GetImage(nullptr), nullptr);
    EXPECT_EQ(processImageManager.GetCoordinate(nullptr, QV_COORD_LEFT | QV_COORD_PIXELS), 0.0f);
    EXPECT_FALSE(processImageManager.IsMouseOver(nullptr));
}

TEST_F(QVImageManagerTest, ABarFillsItsRectangleWithRightAndBottomEdgesIncluded)
{
    struct Case {
        int left, top, right, bottom;
    };
    const Case cases[] = {{10, 7, 10, 7}, {3, 4, 12, 6}, {0, 0, 0, 5}};
    for (const Case& c : cases) {
        Ticket* bar = processImageManager.CreateBar(c.left, c.top, c.right, c.bottom, 0x1234);
        drawAll();
        const Box box = litBox(0x1234);
        EXPECT_EQ(box.left, c.left);
        EXPECT_EQ(box.top, c.top);
        EXPECT_EQ(box.right, c.right);
        EXPECT_EQ(box.bottom, c.bottom);
        EXPECT_EQ(box.lit, (c.right - c.left + 1) * (c.bottom - c.top + 1));
        processImageManager.Delete(bar);
    }
    EXPECT_EQ(processImageManager.ImageCount(), 0u);
}

// Edges anywhere in the 32-bit range: the sizes are held to the range and
// only the part of the rectangle on the 64 by 48 screen is filled.
TEST_F(QVImageManagerTest, BarsAndBoxesReachingTheEndsOfTheRangeAreCutToTheScreen)
{
    constexpr int Min = std::numeric_limits<std::int32_t>::min(), Max = std::numeric_limits<std::int32_t>::max();
    struct Case {
        bool box;
        int left, top, right, bottom;
        int width, height;
        Box fill;    // of the bar's colour, or of the box's frame
        int inside;  // black pixels of a box
    };
    const Case cases[] = {
        {false, 10, 24, 20, Min, 10, Min, {1 << 20, 1 << 20, -1, -1, 0}, 0},
        {false, Min, 5, 3, 6, Max, 1, {0, 5, 3, 6, 8}, 0},
        {false, 60, 40, Max, Max, Max - 60, Max - 40, {60, 40, 63, 47, 32}, 0},
        {false, Max, 0, Min, 3, Min, 3, {1 << 20, 1 << 20, -1, -1, 0}, 0},
        {false, -5, -5, 2, 1, 7, 6, {0, 0, 2, 1, 6}, 0},
        {true, Min, Min, Max, Max, Max, Max, {1 << 20, 1 << 20, -1, -1, 0}, 64 * 48},
        {true, Max - 1, Max - 1, Max, Max, 1, 1, {1 << 20, 1 << 20, -1, -1, 0}, 0},
        {true, 1, 1, Max, 3, Max - 1, 2, {0, 0, 63, 5, 64 * 6 - 63 * 3}, 63 * 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << ", " << c.top << ", " << c.right << ", " << c.bottom);
        Ticket* t = c.box ? processImageManager.CreateChat(c.left, c.top, c.right, c.bottom)
                          : processImageManager.CreateBar(c.left, c.top, c.right, c.bottom, 0x1234);
        EXPECT_EQ(processImageManager.GetImage(t)->Width(), c.width);
        EXPECT_EQ(processImageManager.GetImage(t)->Height(), c.height);
        VxPixelmapFill(back, 0x0F0F);
        processImageManager.DrawAll();
        const Box got = litBox(c.box ? QVImageChat::FrameColour : 0x1234);
        EXPECT_EQ(got.left, c.fill.left);
        EXPECT_EQ(got.top, c.fill.top);
        EXPECT_EQ(got.right, c.fill.right);
        EXPECT_EQ(got.bottom, c.fill.bottom);
        EXPECT_EQ(got.lit, c.fill.lit);
        if (c.box) {
            EXPECT_EQ(litBox(0).lit, c.inside);
        }
        processImageManager.Delete(t);
    }
}

// A 5 by 3 picture placed at the end of the range reaches past it: its
// right and bottom edges are measured, and the mouse tested, beyond 32 bits.
TEST_F(QVImageManagerTest, APictureAtTheEndOfTheRangeReachesPastIt)
{
    constexpr int Max = std::numeric_limits<std::int32_t>::max();
    Ticket* far = processImageManager.CreatePixelMap(kPicture, Max - 2, Max - 1);
    EXPECT_FLOAT_EQ(processImageManager.GetCoordinate(far, QV_COORD_RIGHT | QV_COORD_PIXELS), 2147483650.0f);
    EXPECT_FLOAT_EQ(processImageManager.GetCoordinate(far, QV_COORD_BOTTOM | QV_COORD_PIXELS), 2147483649.0f);
    krHostSetMousePos(Max, Max);
    EXPECT_TRUE(processImageManager.IsMouseOver(far));
    krHostSetMousePos(Max - 3, Max);
    EXPECT_FALSE(processImageManager.IsMouseOver(far));
    krHostSetMousePos(0, 0);
    processImageManager.Delete(far);
}

// The frame is filled from (x - 2, y - 2), Width + 5 by Height + 5 pixels,
// and the inside Width + 1 by Height + 1 from (x, y): the frame shows two
// pixels on every side, the right and bottom ones ending three pixels past
// the box's Width and Height.
TEST_F(QVImageManagerTest, ABoxIsBlackInsideAFrameInColour255)
{
    Ticket* box = processImageManager.CreateChat(10, 8, 20, 14);
    VxPixelmapFill(back, 0x0F0F);
    processImageManager.DrawAll();
    const Box frame = litBox(QVImageChat::FrameColour);
    EXPECT_EQ(frame.left, 8);
    EXPECT_EQ(frame.top, 6);
    EXPECT_EQ(frame.right, 22);
    EXPECT_EQ(frame.bottom, 16);
    const Box inside = litBox(0);
    EXPECT_EQ(inside.left, 10);
    EXPECT_EQ(inside.top, 8);
    EXPECT_EQ(inside.right, 20);
    EXPECT_EQ(inside.bottom, 14);
    EXPECT_EQ(inside.lit, 11 * 7);
    EXPECT_EQ(frame.lit, 15 * 11 - 11 * 7);
    EXPECT_EQ(at(7, 6), 0x0F0Fu);
    EXPECT_EQ(at(23, 14), 0x0F0Fu);
    EXPECT_EQ(at(21, 9), QVImageChat::FrameColour);
    EXPECT_EQ(at(22, 9), QVImageChat::FrameColour);
    EXPECT_EQ(at(9, 9), QVImageChat::FrameColour);
    EXPECT_EQ(at(8, 9), QVImageChat::FrameColour);
    processImageManager.Delete(box);
}

TEST_F(QVImageManagerTest, EveryDrawSubtractsTheScreensOrigin)
{
    // The host's back buffer keeps its origin at a corner; move it to the
    // middle, as the engine's centred pixelmaps have it.
    const int oldX = back->origin_x, oldY = back->origin_y;
    back->origin_x = 20;
    back->origin_y = 10;
    Ticket* bar = processImageManager.CreateBar(2, 3, 4, 3, 0x0F00);
    Ticket* box = processImageManager.CreateChat(30, 30, 31, 31);
    Ticket* picture = processImageManager.CreatePixelMap(kPicture, 40, 5);
    drawAll();
    const Box barBox = litBox(0x0F00);
    EXPECT_EQ(barBox.left, 2);
    EXPECT_EQ(barBox.top, 3);
    EXPECT_EQ(barBox.lit, 3);
    EXPECT_EQ(litBox(QVImageChat::FrameColour).left, 28);
    EXPECT_EQ(litBox(QVImageChat::FrameColour).top, 28);
    // The picture's pixels land at (40, 5) to (44, 7) of the buffer.
    EXPECT_EQ(at(40, 5), kRed);
    EXPECT_EQ(at(44, 7), kBlue);
    const Box green = litBox(kGreen);
    EXPECT_EQ(green.left, 40);
    EXPECT_EQ(green.top, 5);
    EXPECT_EQ(green.right, 44);
    EXPECT_EQ(green.bottom, 7);
    EXPECT_EQ(green.lit, 13);
    back->origin_x = oldX;
    back->origin_y = oldY;
    for (Ticket* t : {bar, box, picture})
        processImageManager.Delete(t);
}

TEST_F(QVImageManagerTest, NewerImagesLieOnTopUntilSentBackAndHiddenOnesKeepTheirPlace)
{
    Ticket* first = processImageManager.CreateBar(0, 0, 9, 9, 0x0001);
    Ticket* second = processImageManager.CreateBar(5, 5, 14, 14, 0x0002);
    drawAll();
    EXPECT_EQ(at(7, 7), 0x0002u);
    EXPECT_EQ(at(2, 2), 0x0001u);

    processImageManager.SendToBack(second);
    drawAll();
    EXPECT_EQ(at(7, 7), 0x0001u);
    processImageManager.BringToFront(second);
    drawAll();
    EXPECT_EQ(at(7, 7), 0x0002u);

    // Hidden, the top one lets the one below show; shown again it is on
    // top once more, with the same ticket.
    processImageManager.GetImage(second)->Hide(true);
    drawAll();
    EXPECT_EQ(at(7, 7), 0x0001u);
    processImageManager.GetImage(second)->Show(true);
    drawAll();
    EXPECT_EQ(at(7, 7), 0x0002u);
    processImageManager.GetImage(second)->Hide(false);
    EXPECT_TRUE(processImageManager.GetImage(second)->IsVisible());
    EXPECT_EQ(processImageManager.ImageCount(), 2u);
    processImageManager.Delete(first);
    processImageManager.Delete(second);
}

TEST_F(QVImageManagerTest, TheTitlesOverlayPassDrawsAfterTheRenderAndBeforeTheTextItems)
{
    // The phase as the title leaves it: its overlay task first, then the
    // text items, each inserted later.
    KrTitleServices services{};
    services.openImages = QVImageManagerOpen;
    services.drawImages = QVImageManagerDraw;
    services.closeImages = QVImageManagerClose;
    krTitleSetServices(&services);
    title.scheduler->insertFunc(krThePresentationPhase, krTitleRenderTick, nullptr, nullptr, 1, 1, nullptr);
    Ticket* bar = processImageManager.CreateBar(0, 0, back->width - 1, back->height - 1, 0x0003);
    QvText text;
    text.SetText("H");
    text.Show(true);
    title.scheduler->runPhase(krThePresentationPhase);
    EXPECT_EQ(processScreenSpec.GetPixelMap(), back);
    EXPECT_GT(litBox(text.StillColour()).lit, 10);  // the 'H' over the bar
    EXPECT_EQ(at(back->width - 1, back->height - 1), 0x0003u);
    title.scheduler->remove(nullptr);
    krTitleSetServices(nullptr);
    processImageManager.Delete(bar);
}

TEST_F(QVImageManagerTest, PicturesOfOneSpecAreLoadedOnceAndFreedWithTheirLastImage)
{
    Ticket* a = processImageManager.CreatePixelMap(kPicture, 0, 0);
    Ticket* b = processImageManager.CreatePixelMap(Spec("pix", kPicture.GetFileName()), 10, 0);
    Ticket* c = processImageManager.CreatePixelMap(kOtherPicture, 20, 0);
    EXPECT_EQ(processImageManager.PictureCount(), 2u);
    EXPECT_EQ(processImageManager.PictureReferences(kPicture), 2);
    EXPECT_EQ(processImageManager.PictureReferences(kOtherPicture), 1);
    EXPECT_EQ(VxMapCount("*"), 2);
    auto* imageA = dynamic_cast<QVImagePixelMap*>(processImageManager.GetImage(a));
    auto* imageB = dynamic_cast<QVImagePixelMap*>(processImageManager.GetImage(b));
    ASSERT_NE(imageA, nullptr);
    ASSERT_NE(imageB, nullptr);
    EXPECT_EQ(imageA->GetPicture(), imageB->GetPicture());
    EXPECT_EQ(imageA->Width(), 5);
    EXPECT_EQ(imageA->Height(), 3);

    // Deleting one leaves the other drawable.
    processImageManager.Delete(a);
    EXPECT_EQ(processImageManager.PictureReferences(kPicture), 1);
    drawAll();
    EXPECT_EQ(at(10, 0), kRed);
    EXPECT_EQ(at(0, 0), 0u);
    EXPECT_EQ(at(20, 0), 0u);  // the other format is refused by the copy

    processImageManager.Delete(b);
    EXPECT_EQ(processImageManager.PictureReferences(kPicture), 0);
    EXPECT_EQ(processImageManager.PictureCount(), 1u);
    EXPECT_EQ(VxMapCount("*"), 1);

    // A file that does not load still makes a shared, empty entry.
    const Spec missing(0u, (kImages + "missing.bmp").c_str());
    Ticket* m1 = processImageManager.CreatePixelMap(missing, 0, 0);
    Ticket* m2 = processImageManager.CreatePixelMap(missing, 0, 0);
    EXPECT_EQ(processImageManager.PictureReferences(missing), 2);
    EXPECT_EQ(processImageManager.GetImage(m1)->Width(), 0);
    drawAll();  // draws nothing, and does not fail

    // Close deletes what is still held: images, tickets and pictures.
    QVImageManagerClose();
    EXPECT_EQ(VxMapCount("*"), 0);
    EXPECT_EQ(processImageManager.PictureCount(), 0u);
    (void)c;
    (void)m2;
    QVImageManagerOpen(nullptr);
}

TEST_F(QVImageManagerTest, PicturesNamedWithWindowsPathsAreFoundThroughThePathResolver)
{
    // As the game names them: relative to its "data" folder, with
    // backslashes and in another case than the file's.
    const std::string before = platform::GetCurrentDirectory();
    const std::string data = kPictureDir + "/data";
    std::filesystem::create_directories(data);
    ASSERT_TRUE(platform::SetCurrentDirectory(data));
    const std::string folder = std::filesystem::path(kPictureDir).filename().string();
    const std::string name = "..\\..\\" + folder + "\\HUD.PIX";
    Ticket* t = processImageManager.CreatePixelMap(Spec("pix", name.c_str()), 3, 2);
    platform::SetCurrentDirectory(before);
    ASSERT_NE(processImageManager.GetImage(t), nullptr);
    EXPECT_EQ(processImageManager.GetImage(t)->Width(), 5);
    drawAll();
    EXPECT_EQ(at(3, 2), kRed);
    processImageManager.Delete(t);
}

TEST_F(QVImageManagerTest, CoordinatesBySelectorInPixelsOrScreenFractions)
{
    Ticket* bar = processImageManager.CreateBar(8, 6, 40, 30, 1);
    // Before the first pass the screen spec has no pixelmap: fractions are 0.
    EXPECT_EQ(processImageManager.GetCoordinate(bar, QV_COORD_LEFT), 0.0f);
    drawAll();
    const float w = static_cast<float>(back->width), h = static_cast<float>(back->height);
    struct Case {
        std::uint32_t selector;
        float want;
    };
    const Case cases[] = {
        {8, 8.0f},     {9, 6.0f},     {10, 40.0f},    {11, 30.0f},    {12, 32.0f},    {13, 24.0f},
        {0, 8.0f / w}, {1, 6.0f / h}, {2, 40.0f / w}, {3, 30.0f / h}, {4, 32.0f / w}, {5, 24.0f / h},
        {6, 0.0f},     {7, 0.0f},     {14, 0.0f},     {15, 0.0f},     {16 + 8, 8.0f}, {0x100 | 12, 32.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(processImageManager.GetCoordinate(bar, c.selector), c.want) << c.selector;
    // The free function gives the same on the image itself.
    EXPECT_FLOAT_EQ(GetCoordinate(processImageManager.GetImage(bar), 10, processScreenSpec), 40.0f);
    EXPECT_EQ(GetCoordinate(nullptr, 8, processScreenSpec), 0.0f);

    // Moving the top-left corner leaves the right and bottom edges: the
    // size changes. SetRight grows it.
    processImageManager.MoveTo(bar, 20, 10);
    EXPECT_FLOAT_EQ(processImageManager.GetCoordinate(bar, 12), 20.0f);
    EXPECT_FLOAT_EQ(processImageManager.GetCoordinate(bar, 13), 20.0f);
    static_cast<QVImageBar*>(processImageManager.GetImage(bar))->SetRight(50);
    EXPECT_FLOAT_EQ(processImageManager.GetCoordinate(bar, 10), 50.0f);
    processImageManager.Delete(bar);
}

// The band the script texts keep to: between the shown images at the
// screen's top edge and those at its bottom edge. Images elsewhere, hidden
// ones and screens of their own (half the height or more) leave it.
TEST_F(QVImageManagerTest, TheEdgeBandLiesBetweenThePanelsAtTheScreensTopAndBottom)
{
    drawAll();
    const int w = back->width, h = back->height;
    const float fh = static_cast<float>(h);
    float top = -1.0f, bottom = -1.0f;
    processImageManager.EdgeBand(&top, &bottom);
    EXPECT_EQ(top, 0.0f);
    EXPECT_EQ(bottom, 1.0f);
    Ticket* lowBar = processImageManager.CreateBar(0, h - 4, 5, h, 1);
    Ticket* lowerBar = processImageManager.CreateBar(w - 6, h - 3, w - 1, h, 1);
    Ticket* middle = processImageManager.CreateBar(0, h / 3, 5, h / 3 + 2, 1);
    Ticket* screen = processImageManager.CreateBar(0, 0, w - 1, h, 1);
    Ticket* topBar = processImageManager.CreateBar(3, 0, 8, 2, 1);
    processImageManager.EdgeBand(&top, &bottom);
    EXPECT_FLOAT_EQ(top, 2.0f / fh);
    EXPECT_FLOAT_EQ(bottom, (fh - 4.0f) / fh);
    processImageManager.GetImage(lowBar)->Hide(true);
    processImageManager.GetImage(topBar)->Hide(true);
    processImageManager.EdgeBand(&top, &bottom);
    EXPECT_FLOAT_EQ(top, 0.0f);
    EXPECT_FLOAT_EQ(bottom, (fh - 3.0f) / fh);
    for (Ticket* ticket : {lowBar, lowerBar, middle, screen, topBar})
        processImageManager.Delete(ticket);
}

TEST_F(QVImageManagerTest, TheMouseIsOverAnImageOnItsEdgesToo)
{
    Ticket* bar = processImageManager.CreateBar(10, 20, 30, 25, 1);
    Ticket* picture = processImageManager.CreatePixelMap(kPicture, 40, 40);
    struct Case {
        int x, y;
        bool overBar, overPicture;
    };
    const Case cases[] = {{10, 20, true, false},  {30, 25, true, false},  {20, 22, true, false},  {9, 22, false, false},
                          {31, 22, false, false}, {20, 19, false, false}, {20, 26, false, false}, {40, 40, false, true},
                          {45, 43, false, true},  {46, 43, false, false}};
    for (const Case& c : cases) {
        krHostSetMousePos(c.x, c.y);
        EXPECT_EQ(processImageManager.IsMouseOver(bar), c.overBar) << c.x << "," << c.y;
        EXPECT_EQ(processImageManager.IsMouseOver(picture), c.overPicture) << c.x << "," << c.y;
    }
    krHostSetMousePos(0, 0);
    processImageManager.Delete(bar);
    processImageManager.Delete(picture);
}

// The floating quad needs the 3D forum and its camera.
class QVImageQuadTest : public QVImageManagerTest {
protected:
    Kr3dForum* forum = nullptr;
    vx_camera* lens = nullptr;

    void SetUp() override
    {
        QVImageManagerTest::SetUp();
        forum = krtest::Install3dForum(1.25f);
        ASSERT_NE(forum, nullptr);
        lens = static_cast<vx_camera*>(forum->camera->type_data);
    }
    void TearDown() override
    {
        QVImageManagerClose();
        krtest::Remove3dForums();
        QVImageManagerTest::TearDown();
    }

    // The expected corner of pixel (px, py) on the plane at yon - 1.
    void expectCorner(const vx_vertex& v, double px, double py) const
    {
        const double d = lens->yon_z - 1.0;
        const double half = lens->field_of_view * 9.587379924285257e-5 / 2.0;
        const double h = d * std::sin(half) / std::cos(half);
        const double a = lens->aspect;
        const double W = back->width, H = back->height;
        EXPECT_NEAR(v.p.v[0], px * (2.0 * h * a / W) - h * a, 1e-3) << px;
        EXPECT_NEAR(v.p.v[1], py * (-2.0 * h / H) + h, 1e-3) << py;
        EXPECT_EQ(v.p.v[2], 0.0f);
    }
};

TEST_F(QVImageQuadTest, AQuadMadeBeforeTheFirstPassTakesTheBackBuffersSize)
{
    ASSERT_EQ(processScreenSpec.GetPixelMap(), nullptr);  // no overlay pass yet
    Ticket* t = processImageManager.CreateGeometryPixelMap(kPicture, 0, 0, back->width, back->height);
    auto* quad = dynamic_cast<QVImageGeometryPixelMap*>(processImageManager.GetImage(t));
    ASSERT_NE(quad, nullptr);
    vx_model* model = quad->GetModel();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->nvertices, 4);
    ASSERT_EQ(model->nfaces, 2);
    // With a 90 degree view the plane's half height is its depth, 100: the
    // whole screen covers -125..125 by 100..-100.
    EXPECT_NEAR(model->vertices[0].p.v[0], -125.0f, 1e-3);
    EXPECT_NEAR(model->vertices[0].p.v[1], 100.0f, 1e-3);
    EXPECT_NEAR(model->vertices[3].p.v[0], 125.0f, 1e-3);
    EXPECT_NEAR(model->vertices[3].p.v[1], -100.0f, 1e-3);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(std::isnan(model->vertices[i].p.v[0]));
        EXPECT_FALSE(std::isnan(model->vertices[i].p.v[1]));
    }
    processImageManager.Delete(t);
}

TEST_F(QVImageQuadTest, TheQuadsVerticesFacesMaterialAndActor)
{
    drawAll();
    Ticket* t = processImageManager.CreateGeometryPixelMap(kPicture, 8, 4, -1, 20);
    auto* quad = dynamic_cast<QVImageGeometryPixelMap*>(processImageManager.GetImage(t));
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->GetRight(), 8 + 5);  // the picture's own width
    EXPECT_EQ(quad->GetBottom(), 20);
    vx_model* model = quad->GetModel();
    ASSERT_NE(model, nullptr);
    EXPECT_STREQ(model->identifier, "qvImageGeometry");
    EXPECT_EQ(VxModelFind("qvImageGeometry"), model);
    const double corners[4][2] = {{8, 4}, {13, 4}, {8, 20}, {13, 20}};
    const float maps[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        expectCorner(model->vertices[i], corners[i][0], corners[i][1]);
        EXPECT_EQ(model->vertices[i].map.v[0], maps[i][0]);
        EXPECT_EQ(model->vertices[i].map.v[1], maps[i][1]);
    }
    const vx_uint16 faces[2][3] = {{2, 3, 0}, {3, 0, 1}};
    for (int f = 0; f < 2; ++f) {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(model->faces[f].vertices[c], faces[f][c]);
        EXPECT_EQ(model->faces[f].material, nullptr);
    }
    EXPECT_EQ(model->faces[0].smoothing, 2);
    EXPECT_EQ(model->faces[0].flags, 2);
    // Given 0, which the engine's preparation reads as every group.
    EXPECT_EQ(model->faces[1].smoothing, 0xFFFF);
    EXPECT_EQ(model->faces[1].flags, 1);
    // The engine's preparation adds its own flag for faces without a
    // material of their own.
    EXPECT_EQ(model->flags, 2 | VX_MODF_FACES_WITHOUT_MATERIAL);

    vx_material* material = quad->GetMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->identifier, "floating screen material");
    EXPECT_EQ(VxMaterialFind("floating screen material"), material);
    EXPECT_EQ(material->flags, 0x2800u);
    EXPECT_EQ(material->colour, 0u);
    EXPECT_EQ(material->ka, 0.0f);
    EXPECT_EQ(material->kd, 0.0f);
    EXPECT_EQ(material->ks, 0.0f);
    EXPECT_EQ(material->power, 20.0f);
    EXPECT_EQ(material->index_base, 10);
    EXPECT_EQ(material->index_range, 31);
    EXPECT_EQ(material->colour_map, quad->GetPicture()->GetPixelMap());
    EXPECT_NE(material->colour_map, nullptr);

    vx_actor* actor = quad->GetActor();
    ASSERT_NE(actor, nullptr);
    EXPECT_STREQ(actor->identifier, "floating screen");
    EXPECT_EQ(actor->parent, forum->camera);
    EXPECT_EQ(actor->model, model);
    EXPECT_EQ(actor->material, material);
    EXPECT_EQ(actor->render_style, VX_RSTYLE_FACES);
    EXPECT_EQ(actor->t.type, VX_TRANSFORM_TRANSLATION);
    EXPECT_EQ(actor->t.t.translate.t.v[2], 1.0f - 101.0f);

    // Show and hide switch the render style; the overlay pass draws
    // nothing of it.
    quad->Hide(true);
    EXPECT_EQ(actor->render_style, VX_RSTYLE_NONE);
    quad->Show(true);
    EXPECT_EQ(actor->render_style, VX_RSTYLE_FACES);
    drawAll();
    EXPECT_EQ(litBox(0).lit, back->width * back->height);

    // Opacity is clamped; the material's flags switch for a backdrop.
    const int opacities[][2] = {{-5, 0}, {128, 128}, {300, 255}, {255, 255}, {0, 0}};
    for (const auto& o : opacities) {
        quad->SetOpacity(o[0]);
        EXPECT_EQ(material->opacity, o[1]) << o[0];
    }
    quad->SetBackdropMaterial();
    EXPECT_EQ(material->flags, 0x800800u);
    quad->SetFloatingMaterial();
    EXPECT_EQ(material->flags, 0x2800u);

    // Moving the top-left corner moves only vertices' left and top sides.
    processImageManager.MoveTo(t, 0, 0);
    const double moved[4][2] = {{0, 0}, {13, 0}, {0, 20}, {13, 20}};
    for (int i = 0; i < 4; ++i)
        expectCorner(model->vertices[i], moved[i][0], moved[i][1]);

    // Deleting frees the engine records and the picture.
    processImageManager.Delete(t);
    EXPECT_EQ(VxModelFind("qvImageGeometry"), nullptr);
    EXPECT_EQ(VxMaterialFind("floating screen material"), nullptr);
    EXPECT_EQ(VxActorSearch(forum->root, "camera/floating screen"), nullptr);
    EXPECT_EQ(processImageManager.PictureCount(), 0u);
}

TEST_F(QVImageQuadTest, TheRendererDrawsTheQuadOverTheRectangleItCovers)
{
    Ticket* t = processImageManager.CreateGeometryPixelMap(kPicture, 16, 12, 47, 35);
    kr3dRenderMode = 1;
    VxPixelmapFill(back, 0);
    title.scheduler->runPhase(krThePresentationPhase);
    kr3dRenderMode = 0;
    const Box drawn = litBox(kGreen);
    EXPECT_GT(drawn.lit, 0);
    int outside = 0;
    for (int y = 0; y < back->height; ++y)
        for (int x = 0; x < back->width; ++x)
            if (at(x, y) != 0 && (x < 15 || x > 48 || y < 11 || y > 36)) ++outside;
    EXPECT_EQ(outside, 0);
    EXPECT_NEAR(drawn.left, 16, 2);
    EXPECT_NEAR(drawn.top, 12, 2);
    EXPECT_NEAR(drawn.right, 47, 2);
    EXPECT_NEAR(drawn.bottom, 35, 2);
    // The picture's red corner is its top-left.
    EXPECT_EQ(at(17, 13), kRed);
    processImageManager.Delete(t);
}

TEST_F(QVImageQuadTest, WithoutACameraNoQuadIsBuilt)
{
    VxActorRemove(forum->camera);
    Ticket* t = processImageManager.CreateGeometryPixelMap(kPicture, 0, 0, 10, 10);
    VxActorAdd(forum->root, forum->camera);
    auto* quad = dynamic_cast<QVImageGeometryPixelMap*>(processImageManager.GetImage(t));
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->GetModel(), nullptr);
    EXPECT_EQ(quad->GetActor(), nullptr);
    quad->SetOpacity(3);
    quad->Show(false);
    processImageManager.MoveTo(t, 1, 1);
    processImageManager.Delete(t);
}

}  // namespace
