// demogen [--kit] ROOT: writes the demo game's tree under ROOT (with
// --kit, the test level kit's instead), reloads it to check it and writes
// the manifest of its files to ROOT/demo.manifest (ROOT/kit.manifest).
// Exits with 1 and a message on the first failure.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/VxEngine.h"
#include "engine/objdb/VxObjDb.h"
#include "tools/demogen/DemoGen.h"

int main(int argc, char** argv)
{
    const bool kit = argc == 3 && std::strcmp(argv[1], "--kit") == 0;
    if (argc != 2 && !kit) {
        std::fprintf(stderr, "usage: demogen [--kit] ROOT\n");
        return 2;
    }
    if (VxFwBegin() != VX_OK || VxObjDbBegin() != VX_OK) {
        std::fprintf(stderr, "demogen: the engine does not begin\n");
        return 1;
    }
    const std::string root = argv[argc - 1];
    const std::string manifestFile = root + (kit ? "/kit.manifest" : "/demo.manifest");
    std::string error;
    bool good = kit ? KitGenerate(root, error) && KitSelfCheck(root, error)
                    : DemoGenerate(root, error) && DemoSelfCheck(root, error);
    VxObjDbEnd();
    VxFwEnd();
    if (good) {
        std::ofstream out(manifestFile, std::ios::binary | std::ios::trunc);
        out << DemoManifest(root);
        out.close();
        if (!out) {
            error = "cannot write " + manifestFile;
            good = false;
        }
    }
    if (!good) {
        std::fprintf(stderr, "demogen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
