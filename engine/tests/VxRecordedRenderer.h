// The engine begun with the recording renderer module "recorder" as its
// only device, and the journal of the calls the renderer received.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/device/VxDevice.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxRenderer.h"
#include "engine/tests/VxTestSupport.h"
#include "engine/token/VxSysConfig.h"

class RecordedRenderer : public ::testing::Test {
protected:
    DiagRecorder diag;
    vx_pixelmap* screen = nullptr;

    // Starts the engine and opens the recorder's screen; the arguments go
    // to the driver.
    void Open(const char* arguments)
    {
        ASSERT_EQ(VxBegin(), VX_OK);
        VxSystemConfigSetString(VX_TOKEN_VXENGINE_DRIVERS_STR, "");
        VxSystemConfigSetString(VX_TOKEN_VXENGINE_DEVICES_STR, "");
        VxSystemConfigSetString(VX_TOKEN_DEFAULT_DEVICE_STR, "recorder");
        ASSERT_EQ(VxDevAdd(nullptr, "recorder", arguments), VX_OK);
        ASSERT_EQ(VxDevBegin(&screen, "recorder"), VX_OK);
    }
    void SetUp() override { Open(""); }
    void TearDown() override
    {
        VxRendererEnd();
        VxEnd();
    }

    // Every call since the renderer was made, one line each.
    static std::vector<std::string> Journal()
    {
        vx_object* device = nullptr;
        std::vector<std::string> lines;
        if (VxDevFind(&device, "recorder") != VX_OK) return lines;
        vx_value v{};
        if (device->dispatch->query(device, &v, VX_TOKEN_TITLE_CSTR) != VX_OK) return lines;
        std::istringstream in(v.s);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The lines from the one starting with first on.
    static std::vector<std::string> JournalFrom(std::size_t first)
    {
        std::vector<std::string> all = Journal();
        if (first > all.size()) return {};
        return {all.begin() + static_cast<std::ptrdiff_t>(first), all.end()};
    }
    // The lines that start with prefix.
    static std::vector<std::string> Lines(const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const std::string& l : Journal())
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
};
