// The key-binding file "qel.kbd": the input is written as the file in the
// harness's folder and parsed over the default bindings. Every binding must
// end up as a key of the key-name table or unbound, and the action-key test
// must answer 1, 2 or 3 for every action.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/base/KeyBindings.h"
#include "game/base/SettingStorage.h"
#include "platform/CRuntime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::PrivateSettings("key_bindings");
    const std::string path = fuzz::ScratchPath("qel.kbd");
    fuzz::WriteFile(path, data, size);

    RestoreDefaultKeyBindings();
    std::FILE* file = crt::fopen(path.c_str(), "r");
    if (!file) fuzz::Broken("the written file cannot be opened");
    processSettings.ParseKBDFile(file);
    std::fclose(file);

    std::int32_t bindings[ActionCount];
    CopyKeyBindingsOut(bindings);
    for (std::int32_t key : bindings)
        if (key < 0 || key > 163) fuzz::Broken("an action is bound to a key outside the table");
    for (int action = -1; action <= ACTION_END; ++action) {
        int state = GetActionKeyState(action);
        if (state < 1 || state > 3) fuzz::Broken("an action-key state outside 1 to 3");
    }
    return 0;
}
