// The engine begun with the software renderer loaded by name, drawing
// into a small memory colour buffer and 16-bit depth buffer through a
// parallel camera that maps view (x, y) to the centre of pixel
// (x + W/2, H/2 - y), and helpers that build models of quads.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/device/VxDevice.h"
#include "engine/math/VxMatrix.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxModelPrep.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/objdb/VxRenderer.h"
#include "engine/objdb/VxSceneRender.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "engine/tests/VxTestSupport.h"
#include "engine/token/VxSysConfig.h"

class SoftRendScene : public ::testing::Test {
protected:
    DiagRecorder diag;
    vx_pixelmap* colour = nullptr;
    vx_pixelmap* depth = nullptr;
    vx_pixelmap* palette = nullptr;
    vx_actor* world = nullptr;
    vx_actor* camera = nullptr;
    vx_camera cam{};
    int width = 32, height = 24;

    // Starts the engine and the renderer for a colour buffer of type.
    void Open(vx_uint8 type, int w = 32, int h = 24)
    {
        width = w;
        height = h;
        ASSERT_EQ(VxBegin(), VX_OK);
        VxSystemConfigSetString(VX_TOKEN_VXENGINE_DRIVERS_STR, "");
        VxSystemConfigSetString(VX_TOKEN_VXENGINE_DEVICES_STR, "");
        colour = VxPixelmapAllocate(type, w, h, nullptr, 0);
        depth = VxPixelmapAllocate(VX_PMT_DEPTH_16, w, h, nullptr, 0);
        ASSERT_TRUE(colour && depth);
        if (type == VX_PMT_INDEX_8) {
            // A palette of a 6x6x6 colour cube and a grey ramp.
            palette = VxPixelmapAllocate(VX_PMT_RGBX_888, 1, 256, nullptr, 0);
            for (int i = 0; i < 256; ++i) {
                auto* p = static_cast<vx_uint8*>(palette->pixels) + i * palette->row_bytes;
                int r, g, b;
                if (i < 216) {
                    r = i / 36 * 51;
                    g = i / 6 % 6 * 51;
                    b = i % 6 * 51;
                } else {
                    r = g = b = (i - 216) * 255 / 39;
                }
                p[0] = static_cast<vx_uint8>(b);
                p[1] = static_cast<vx_uint8>(g);
                p[2] = static_cast<vx_uint8>(r);
            }
            colour->map = palette;
        }
        colour->origin_x = static_cast<vx_int16>(w / 2);
        colour->origin_y = static_cast<vx_int16>(h / 2);
        depth->origin_x = colour->origin_x;
        depth->origin_y = colour->origin_y;
        VxDevLastBeginSet(colour);
        ASSERT_EQ(VxZbBegin(), VX_OK);
        ASSERT_NE(VxV1dbRendererQuery(), nullptr);
        world = VxActorAllocate(VX_ACTOR_NONE, nullptr);
        cam = {};
        cam.type = 0;
        cam.hither_z = 1;
        cam.yon_z = 101;
        cam.aspect = 1;
        cam.width = static_cast<vx_scalar>(w);
        cam.height = static_cast<vx_scalar>(h);
        camera = VxActorAllocate(VX_ACTOR_CAMERA, &cam);
        VxActorAdd(world, camera);
        Clear();
    }
    void TearDown() override
    {
        if (world) VxActorFree(world);
        VxZbEnd();
        VxEnd();
    }
    void Clear()
    {
        VxPixelmapFill(colour, 0);
        VxPixelmapFill(depth, 0xFFFF);
    }
    void Render() { ASSERT_EQ(VxZbSceneRender(world, camera, colour, depth), VX_OK); }

    vx_uint32 Pixel(int x, int y) const
    {
        const auto* row = static_cast<const vx_uint8*>(colour->pixels) + y * colour->row_bytes;
        return colour->type == VX_PMT_INDEX_8 ? row[x] : reinterpret_cast<const vx_uint16*>(row)[x];
    }
    vx_uint16 Depth(int x, int y) const
    {
        const auto* row = static_cast<const vx_uint8*>(depth->pixels) + y * depth->row_bytes;
        return reinterpret_cast<const vx_uint16*>(row)[x];
    }
    // The colour buffer as rows of characters: '.' for 0, else the
    // character that chars gives for the pixel value ('#' for others).
    std::vector<std::string> Table(int x0, int y0, int x1, int y1,
                                   const std::vector<std::pair<vx_uint32, char>>& chars = {})
    {
        std::vector<std::string> rows;
        for (int y = y0; y <= y1; ++y) {
            std::string s;
            for (int x = x0; x <= x1; ++x) {
                const vx_uint32 p = Pixel(x, y);
                char c = p ? '#' : '.';
                for (const auto& [v, ch] : chars)
                    if (v == p) c = ch;
                s += c;
            }
            rows.push_back(s);
        }
        return rows;
    }

    // A material of a flat colour, unlit, with the given flags.
    vx_material* Material(const char* name, vx_uint32 rgb, vx_uint32 flags = 0, vx_uint8 opacity = 255)
    {
        vx_material* m = VxMaterialAllocate(name);
        m->colour = rgb;
        m->flags = flags;
        m->opacity = opacity;
        VxMaterialAdd(m);
        return m;
    }

    // A model of quads: each four corners (counter-clockwise seen from
    // +z) give two faces, with map coordinates (0,0), (1,0), (1,1), (0,1).
    vx_model* Quads(const char* name, const std::vector<std::vector<vx_vector3>>& quads,
                    const std::vector<vx_material*>& materials)
    {
        const int nq = static_cast<int>(quads.size());
        vx_model* m = VxModelAllocate(name, 4 * nq, 2 * nq);
        m->flags = VX_MODF_UPDATEABLE | VX_MODF_KEEP_DUPLICATES;
        static const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int q = 0; q < nq; ++q) {
            for (int k = 0; k < 4; ++k) {
                vx_vertex& v = m->vertices[4 * q + k];
                v.p = quads[static_cast<std::size_t>(q)][static_cast<std::size_t>(k)];
                v.map.v[0] = uv[k][0];
                v.map.v[1] = uv[k][1];
                v.red = v.grn = v.blu = 255;
            }
            const vx_uint16 b = static_cast<vx_uint16>(4 * q);
            vx_face& f0 = m->faces[2 * q];
            vx_face& f1 = m->faces[2 * q + 1];
            f0.vertices[0] = b;
            f0.vertices[1] = static_cast<vx_uint16>(b + 1);
            f0.vertices[2] = static_cast<vx_uint16>(b + 2);
            f1.vertices[0] = b;
            f1.vertices[1] = static_cast<vx_uint16>(b + 2);
            f1.vertices[2] = static_cast<vx_uint16>(b + 3);
            f0.material = f1.material = materials[static_cast<std::size_t>(q) % materials.size()];
            f0.smoothing = f1.smoothing = 1;
            f0.flags = 4;  // the diagonal is not an edge
            f1.flags = 1;
        }
        VxModelAdd(m);
        return m;
    }
    // An axis-aligned rectangle of the view plane at depth z.
    static std::vector<vx_vector3> Rect(float x0, float y0, float x1, float y1, float z)
    {
        return {{{x0, y0, z}}, {{x1, y0, z}}, {{x1, y1, z}}, {{x0, y1, z}}};
    }
    vx_actor* Place(vx_model* model, vx_actor* parent = nullptr)
    {
        vx_actor* a = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
        a->model = model;
        VxActorAdd(parent ? parent : world, a);
        return a;
    }
    // The 565 value of a colour 0x00RRGGBB.
    static vx_uint32 P565(vx_uint32 rgb) { return (rgb >> 19 & 31) << 11 | (rgb >> 10 & 63) << 5 | (rgb >> 3 & 31); }
};
