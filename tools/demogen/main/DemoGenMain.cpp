// demogen ROOT: writes the demo game's tree under ROOT, reloads it to check
// it and writes the manifest of its files to ROOT/demo.manifest. Exits
// with 1 and a message on the first failure.
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/VxEngine.h"
#include "engine/objdb/VxObjDb.h"
#include "tools/demogen/DemoGen.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: demogen ROOT\n");
        return 2;
    }
    if (VxFwBegin() != VX_OK || VxObjDbBegin() != VX_OK) {
        std::fprintf(stderr, "demogen: the engine does not begin\n");
        return 1;
    }
    const std::string root = argv[1];
    std::string error;
    bool good = DemoGenerate(root, error) && DemoSelfCheck(root, error);
    VxObjDbEnd();
    VxFwEnd();
    if (good) {
        std::ofstream out(root + "/demo.manifest", std::ios::binary | std::ios::trunc);
        out << DemoManifest(root);
        out.close();
        if (!out) {
            error = "cannot write " + root + "/demo.manifest";
            good = false;
        }
    }
    if (!good) {
        std::fprintf(stderr, "demogen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
