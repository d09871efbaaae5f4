#include "tools/demogen/DemoCreatures.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <utility>
#include <vector>

#include "engine/core/VxResource.h"
#include "engine/core/VxStdLib.h"
#include "engine/datafile/VxActorDatafile.h"
#include "engine/datafile/VxMaterialDatafile.h"
#include "engine/datafile/VxModelDatafile.h"
#include "engine/datafile/VxPixelmapDatafile.h"
#include "engine/math/VxVector.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "game/base/MapText.h"
#include "game/media/QVMediaLoader.h"
#include "platform/FileSystem.h"
#include "tools/demogen/DemoFiles.h"

namespace fs = std::filesystem;

namespace {

// The dog's record. Its coordinates stand on the floor: a creature's start
// raises them by its collision height, which for a dog is 1.7, so the
// model hangs 1.7 below the creature's position.
constexpr const char* DogKind = "dog";
constexpr const char* DogName = "rex";
constexpr const char* DogModel = "creatures\\dog";
constexpr const char* DogAnimation = "null";
constexpr float DogHeight = 1.7f;

// The patrol path: a closed loop of four corners, PathInset in from the
// area's walls, PathWidth wide.
constexpr const char* PathName = "patrol_b";
constexpr float PathInset = 4.0f, PathWidth = 4.0f;

// The files the walker names from the model option, and the names inside.
constexpr const char* DogFiles = "..\\media\\creatures\\dog";
constexpr const char* DogRoot = "dog_scene";  // the file's root; its child joins the group
constexpr const char* DogActor = "dog_model";
// Unlit: the level's prelight colours only its rooms, and the coat
// shows its own texture.
constexpr const char* DogMaterial = "pu coat";
constexpr const char* DogTexture = "dog_coat";
constexpr int TextureSize = 32;
constexpr std::uint32_t CoatColour = 0x8B5A2B;

std::vector<std::array<float, 3>> PathPoints(const DemoArea& a)
{
    const float x0 = a.xmin + PathInset, x1 = a.xmax - PathInset;
    const float z0 = a.zmin + PathInset, z1 = a.zmax - PathInset;
    return {{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}};
}

// ---- the model ----

// The dog as boxes, facing -z (the way a creature looks): body, head,
// snout, ears, legs and tail, its feet DogHeight below the origin.
struct Box {
    float x0, x1, y0, y1, z0, z1;
};
constexpr Box DogBoxes[] = {
    {-0.45f, 0.45f, -0.9f, -0.1f, -1.1f, 0.9f},                                                   // body
    {-0.35f, 0.35f, -0.4f, 0.35f, -1.7f, -1.0f},                                                  // head
    {-0.18f, 0.18f, -0.35f, -0.1f, -2.0f, -1.7f},                                                 // snout
    {-0.33f, -0.15f, 0.35f, 0.6f, -1.45f, -1.25f},                                                // ears
    {0.15f, 0.33f, 0.35f, 0.6f, -1.45f, -1.25f},   {-0.4f, -0.2f, -1.7f, -0.8f, -0.95f, -0.75f},  // legs
    {0.2f, 0.4f, -1.7f, -0.8f, -0.95f, -0.75f},    {-0.4f, -0.2f, -1.7f, -0.8f, 0.55f, 0.75f},
    {0.2f, 0.4f, -1.7f, -0.8f, 0.55f, 0.75f},      {-0.07f, 0.07f, -0.3f, -0.15f, 0.9f, 1.5f},  // tail
};
constexpr int BoxCount = static_cast<int>(std::size(DogBoxes));
constexpr int DogVertices = BoxCount * 8, DogFaces = BoxCount * 12;

// Every triangle is wound so that its box's middle lies behind its plane.
vx_model* DogModelOf(vx_material* material)
{
    vx_model* m = VxModelAllocate(DogActor, DogVertices, DogFaces);
    if (!m) return nullptr;
    static const int sides[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (int b = 0; b < BoxCount; ++b) {
        const Box& box = DogBoxes[b];
        vx_vector3 middle;
        VxVector3Set(&middle, (box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2, (box.z0 + box.z1) / 2);
        for (int i = 0; i < 8; ++i) {
            vx_vertex& v = m->vertices[b * 8 + i];
            const float x = i & 1 ? box.x1 : box.x0, y = i & 2 ? box.y1 : box.y0, z = i & 4 ? box.z1 : box.z0;
            VxVector3Set(&v.p, x, y, z);
            // The coat runs along the dog: u across, v from nose to tail.
            v.map.v[0] = x + 0.5f;
            v.map.v[1] = (z + 2.0f) / 3.5f + y * 0.25f;
        }
        for (int s = 0; s < 6; ++s) {
            const int* q = sides[s];
            const int tris[2][3] = {{q[0], q[1], q[2]}, {q[0], q[2], q[3]}};
            for (int k = 0; k < 2; ++k) {
                int corner[3] = {b * 8 + tris[k][0], b * 8 + tris[k][1], b * 8 + tris[k][2]};
                vx_vector4 plane;
                VxPlaneEquation(&plane, &m->vertices[corner[0]].p, &m->vertices[corner[1]].p,
                                &m->vertices[corner[2]].p);
                if (plane.v[0] * middle.v[0] + plane.v[1] * middle.v[1] + plane.v[2] * middle.v[2] - plane.v[3] > 0)
                    std::swap(corner[1], corner[2]);
                vx_face& f = m->faces[b * 12 + s * 2 + k];
                for (int j = 0; j < 3; ++j)
                    f.vertices[j] = static_cast<vx_uint16>(corner[j]);
                f.material = material;
            }
        }
    }
    return m;
}

// The coat: brown with darker patches, in the display's 16-bit form.
vx_pixelmap* CoatTexture()
{
    vx_pixelmap* pm = VxPixelmapAllocate(VX_PMT_RGB_565, TextureSize, TextureSize, nullptr, 0);
    if (!pm) return nullptr;
    pm->identifier = VxResStrDup(pm, DogTexture);
    auto* rows = static_cast<std::uint8_t*>(pm->pixels);
    for (int y = 0; y < TextureSize; ++y)
        for (int x = 0; x < TextureSize; ++x) {
            const bool patch = (x * 7 + y * 13) % 23 < 5 || ((x / 8 + y / 8) & 3) == 0;
            const std::uint32_t rgb = patch ? 0x3C2814 : CoatColour;
            const auto pixel = static_cast<std::uint16_t>(((rgb >> 19) & 0x1F) << 11 | ((rgb >> 10) & 0x3F) << 5 |
                                                          ((rgb >> 3) & 0x1F));
            std::memcpy(rows + static_cast<std::ptrdiff_t>(y) * pm->row_bytes + x * 2, &pixel, 2);
        }
    return pm;
}

// The media list the walker builds from the model option.
std::string DogMediaList()
{
    const std::string base = DogFiles;
    return "sceneGraph," + base + ".act,geometry," + base + ".dat,materials," + base + ".mat,textures," + base + ".pix";
}

// ---- the records ----

std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The creature manager's limits: the points a PATH record keeps and the
// characters a text keeps.
constexpr int MaxPathPoints = 100;
constexpr std::size_t TextMax = 127;

struct PathRecord {
    std::string name;
    std::vector<std::array<float, 3>> points;
    bool closed = true;
    float width = 4.0f;
};

struct BeastRecord {
    std::string kind, animation, identifier, model, pathName;
    float x = 0, y = 0, z = 0;
    bool pathFound = false;
};

bool Float(const std::string& word, float& out)
{
    char* end = nullptr;
    out = std::strtof(word.c_str(), &end);
    return end != word.c_str();
}

// The records of the map's words, read by the creature manager's rules
// (game/creatures/CreatureManager.h; keep the two in step): a word
// beginning "BEAST" starts a BEAST record, the word "PATH" a PATH record
// (any case), a record's options end at the first word that is not one of
// its options, a PATH record's points are all read and the first
// MaxPathPoints kept, and texts keep TextMax characters. Where the game
// would read on past a fault (a record without points, a word that is not
// a number), the check reports the fault: the generator wrote it.
const char* ReadRecords(const std::vector<std::string>& words, std::vector<PathRecord>& paths,
                        std::vector<BeastRecord>& beasts)
{
    std::size_t i = 0;
    auto next = [&](std::string& word) {
        if (i >= words.size()) return false;
        word = words[i++];
        return true;
    };
    std::string word;
    while (next(word)) {
        if (VxStrICmp(word.c_str(), "PATH") == 0) {
            PathRecord path;
            std::string count;
            if (!next(count)) return "a PATH record without a point count";
            const int n = std::atoi(count.c_str());
            if (n < 1) return "a PATH record's point count";
            for (int p = 0; p < n; ++p) {
                std::array<float, 3> point{};
                for (float& c : point)
                    if (!next(word) || !Float(word, c)) return "a PATH record's points";
                if (p < MaxPathPoints) path.points.push_back(point);
            }
            while (next(word)) {
                const char letter = word.size() >= 2 && word[0] == '-'
                                        ? static_cast<char>(std::toupper(static_cast<unsigned char>(word[1])))
                                        : 0;
                if (letter == 'N')
                    path.name = word.substr(2, TextMax);
                else if (letter == 'O')
                    path.closed = false;
                else if (letter == 'W' && Float(word.substr(2), path.width)) {
                } else {
                    --i;
                    break;
                }
            }
            paths.push_back(path);
        } else if (maptext::StartsWithNoCase(word.c_str(), "BEAST")) {
            BeastRecord beast;
            std::string x, y, z;
            if (!next(beast.kind) || !next(x) || !next(y) || !next(z) || !Float(x, beast.x) || !Float(y, beast.y) ||
                !Float(z, beast.z))
                return "a BEAST record's kind or position";
            beast.kind.resize(std::min<std::size_t>(beast.kind.size(), TextMax));
            while (next(word)) {
                if (word.empty() || word[0] != '-') {
                    --i;
                    break;
                }
                const std::string value = word.size() > 2 ? word.substr(2, TextMax) : std::string();
                switch (word.size() > 1 ? std::toupper(static_cast<unsigned char>(word[1])) : 0) {
                case '3': beast.animation = value; break;
                case 'I': beast.identifier = value; break;
                case 'M': beast.model = value; break;
                case 'N':
                    beast.pathName = value;
                    beast.pathFound =
                        std::any_of(paths.begin(), paths.end(), [&](const PathRecord& p) { return p.name == value; });
                    break;
                default: break;
                }
            }
            beasts.push_back(beast);
        }
    }
    return nullptr;
}

// The creature needs room for its body round each point it stands on or
// steers to.
bool Clear(const DemoArea& a, float x, float z, float room)
{
    return x - a.xmin >= room && a.xmax - x >= room && z - a.zmin >= room && a.zmax - z >= room;
}

const char* CheckRecords(const std::string& text, const DemoArea& area)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;)
        words.push_back(w);
    std::vector<PathRecord> paths;
    std::vector<BeastRecord> beasts;
    if (const char* fault = ReadRecords(words, paths, beasts)) return fault;
    if (paths.size() != 1 || beasts.size() != 1) return "the number of PATH and BEAST records";
    const PathRecord& path = paths[0];
    if (path.name != PathName || !path.closed || path.width != PathWidth || path.points.size() != 4)
        return "the patrol path";
    for (const auto& p : path.points)
        if (p[1] != 0.0f || !Clear(area, p[0], p[2], DogHeight + path.width / 2)) return "a patrol point's clearance";
    const BeastRecord& dog = beasts[0];
    if (!maptext::StartsWithNoCase(dog.kind.c_str(), "dog")) return "the dog's kind";
    if (!dog.pathFound) return "the dog's path (a BEAST record names only a path read before it)";
    if (dog.model != DogModel || VxStrICmp(dog.animation.c_str(), "null") != 0)
        return "the dog's model or animation option";
    if (dog.identifier.empty() || dog.identifier.size() > 23 || DemoTripsAWorldRule(dog.identifier.c_str()))
        return "the dog's identifier";
    if (dog.y != 0.0f || !Clear(area, dog.x, dog.z, DogHeight)) return "the dog's start";
    return nullptr;
}

// The dog's media list through the media loader, under a "Creatures"
// group as the walker loads it.
const char* CheckDogMedia()
{
    vx_actor* group = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    if (!group) return "no group";
    group->identifier = VxResStrDup(group, "Creatures");
    const char* fault = nullptr;
    {
        QVMediaLoader loader;
        const std::string list = DogMediaList();
        if (!loader.LoadMediaList(list.c_str(), group))
            fault = "its media list";
        else if (loader.GetTextureCount() != 1 || !loader.GetTextures()[0] ||
                 std::strcmp(loader.GetTextures()[0]->identifier, DogTexture) != 0)
            fault = "its texture";
        else if (loader.GetMaterialCount() != 1 || !loader.GetMaterials()[0] ||
                 std::strcmp(loader.GetMaterials()[0]->identifier, DogMaterial) != 0 ||
                 loader.GetMaterials()[0]->colour_map != loader.GetTextures()[0])
            fault = "its material";
        else if (loader.GetModelCount() != 1 || !loader.GetModels()[0] || loader.GetModels()[0]->nfaces != DogFaces)
            fault = "its model";
        else if (loader.GetActorCount() < 2 || !loader.GetActors()[0] ||
                 std::strcmp(loader.GetActors()[0]->identifier, DogRoot) != 0 || !loader.GetActors()[1] ||
                 loader.GetActors()[1]->model != loader.GetModels()[0] || !VxActorSearch(group, DogActor))
            fault = "its actors";
        // No name the world would read as something it is not.
        for (std::int32_t i = 0; i < loader.GetActorCount() && !fault; ++i)
            if (DemoTripsAWorldRule(loader.GetActors()[i] ? loader.GetActors()[i]->identifier : nullptr))
                fault = "an actor's name";
    }
    VxActorFree(group);
    return fault;
}

}  // namespace

std::string DemoCreatureRecords(const DemoArea& area)
{
    std::string t = "PATH " + std::to_string(PathPoints(area).size()) + "\n";
    for (const auto& p : PathPoints(area))
        t += Number(p[0]) + " " + Number(p[1]) + " " + Number(p[2]) + "\n";
    t += std::string("-N") + PathName + " -W" + Number(PathWidth) + "\n\n";
    // The dog starts at the path's last corner.
    const auto start = PathPoints(area).back();
    t += std::string("BEAST ") + DogKind + " " + Number(start[0]) + " " + Number(start[1]) + " " + Number(start[2]) +
         "\n";
    t += std::string("-I") + DogName + " -M" + DogModel + " -3" + DogAnimation + " -N" + PathName + "\n";
    return t;
}

bool DemoWriteCreatures(const fs::path& media, std::string& error)
{
    return DemoWriteCreatureModel(media, "dog", error);
}

bool DemoWriteCreatureModel(const fs::path& media, const char* name, std::string& error)
{
    std::error_code ec;
    fs::create_directories(media / "creatures", ec);
    vx_pixelmap* texture = ec ? nullptr : CoatTexture();
    vx_material* material = VxMaterialAllocate(DogMaterial);
    vx_model* model = material ? DogModelOf(material) : nullptr;
    vx_actor* root = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    vx_actor* body = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
    bool good = texture && material && model && root && body;
    if (good) {
        material->colour = CoatColour;
        material->flags |= VX_MATF_LIGHT;
        material->colour_map = texture;
        root->identifier = VxResStrDup(root, DogRoot);
        body->identifier = VxResStrDup(body, DogActor);
        body->model = model;
        body->render_style = VX_RSTYLE_FACES;
        VxActorAdd(root, body);
        const std::string base = (media / "creatures" / name).string();
        good = VxPixelmapSave((base + ".pix").c_str(), texture) == 1 &&
               VxMaterialSave((base + ".mat").c_str(), material) == 1 &&
               VxModelSave((base + ".dat").c_str(), model) == 1 && VxActorSave((base + ".act").c_str(), root) == 1;
    } else if (body) {
        VxActorFree(body);
    }
    if (!good) error = std::string("cannot make or write the creature model ") + name + " under " + media.string();
    if (root) VxActorFree(root);
    if (model) VxModelFree(model);
    if (material) VxMaterialFree(material);
    if (texture) VxPixelmapFree(texture);
    return good;
}

bool DemoCheckCreatures(const fs::path& data, const std::string& mapFile, const DemoArea& area, std::string& error)
{
    std::vector<std::uint8_t> bytes;
    const char* fault = DemoReadFile(data / mapFile, bytes) ? nullptr : "the map file does not open";
    if (!fault) fault = CheckRecords(std::string(bytes.begin(), bytes.end()), area);
    if (fault) {
        error = "level 2's creature records do not read back: " + std::string(fault);
        return false;
    }
    // The model's lowest point stands on the floor.
    float lowest = 0;
    for (const Box& b : DogBoxes)
        lowest = std::min(lowest, b.y0);
    if (lowest != -DogHeight) fault = "its feet are not on the floor";
    // The list names its files from data/, where the game runs.
    const std::string previous = platform::GetCurrentDirectory();
    platform::SetCurrentDirectory(data.string());
    if (!fault) fault = CheckDogMedia();
    platform::SetCurrentDirectory(previous);
    if (fault) error = std::string("the dog's media do not read back: ") + fault;
    return !fault;
}
