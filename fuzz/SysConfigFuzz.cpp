// The system configuration read at begin: the input is written as
// "VxEngine.ini" in the harness's own folder (where INI files named
// without a folder are looked for; the registry file there is missing),
// and configuration begin reads its "VxEngine" and "1.3.0" sections. The
// entries are then queried into buffers of several sizes and saved as an
// INI section again, and everything is ended, tokens included, so that the
// next run starts from the same state.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/token/VxSysConfig.h"
#include "engine/token/VxToken.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Registry.h"

namespace {

const vx_token kTexts[] = {VX_TOKEN_VXENGINE_PATH_STR, VX_TOKEN_VXENGINE_DRIVERS_STR, VX_TOKEN_VXENGINE_DEVICES_STR,
                           VX_TOKEN_DEFAULT_DEVICE_STR};
const vx_token kValues[] = {VX_TOKEN_VXENGINE_DEVELOPER_B, VX_TOKEN_VXENGINE_USE_MMX_B, VX_TOKEN_VXENGINE_USE_CMOV_B};

void QueryText(vx_token token, vx_uint32 size)
{
    auto* buffer = new char[size ? size : 1];
    VxSystemConfigQueryString(token, buffer, size);
    if (size && !std::memchr(buffer, 0, size)) fuzz::Broken("a queried text is not terminated");
    delete[] buffer;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::PrivateSettings("sysconfig");
    fuzz::QuietDiagnostics();
    platform::ReloadRegistry();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::WriteFile(fuzz::ScratchPath("VxEngine.ini"), data, size);
    VxTokenBegin();
    if (VxSystemConfigBegin() != VX_OK) fuzz::Broken("configuration begin failed");

    for (vx_token token : kTexts)
        for (vx_uint32 bytes : {0u, 1u, 2u, 7u, 256u})
            QueryText(token, bytes);
    for (vx_token token : kValues) {
        vx_value v{};
        VxSystemConfigQuery(token, &v);
    }

    const std::string saved = fuzz::ScratchPath("VxSaved.ini");
    VxSystemConfigSave(VX_TOKEN_INI_STR, saved.c_str(), "VxEngine");
    std::remove(saved.c_str());

    VxSystemConfigEnd();
    VxTokenEnd();
    return 0;
}
