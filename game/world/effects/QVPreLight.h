// Prelighting: the level's precomputed vertex lighting.
//
// Levels are not lit at run time: the static geometry carries per-vertex
// colours computed offline and kept in the level's Lit file, which the
// level map names with its "PreLighting:" record. Applying the file
// switches the materials of every model it lists to prelit, smooth,
// unlit shading over a 63-entry shade range, and writes each vertex's
// colour and shade index into the model.
//
// Two versions of the file exist. "QVLITV100", all text:
//     nodecount: N
//     then N times: the model name, the vertex count V on a line of its
//     own, then V records "Vertex #n", "red: r", "green: g", "blue: b"
//     (one line each; the shade index is derived from the colour).
// "QVLITV101", a text header per model and binary vertices:
//     N
//     then N times: the model name, "vertcount: V" ending in LF or CR LF,
//     then V records of 16 bytes, vertex by vertex: red, green, blue and
//     shade index, each a 32-bit little-endian integer of which the low 8
//     bits are used.
// The file is read in binary mode: the text parts match byte for byte.
//
// A model name keeps letters, digits, blanks, underscores and apostrophes,
// at most NameMax characters (the rest of a longer name is dropped). A
// listed model that is not in the engine's registry is reported and its
// records are passed over. A line end other than LF or CR LF after a 1.01
// vertex count, a listed model without faces or a file that ends inside
// its data stops the reading there with "ERROR: Error reading Lit file
// %s." on the status line and the same text (without "ERROR: ") as an
// engine warning; what was read before stays.
#pragma once

#include <cstdio>

class QvLevelMap;
struct vx_model;

class QVPreLight {
public:
    // The most models the collecting helper keeps.
    static constexpr int MaxModels = 100;
    // The longest model name kept.
    static constexpr int NameMax = 127;

    QVPreLight() = default;
    virtual ~QVPreLight();
    QVPreLight(const QVPreLight&) = delete;
    QVPreLight& operator=(const QVPreLight&) = delete;

    // The per-level load's entry: finds the "PreLighting:" record of the
    // open level map file (letter case aside; the first one wins) and
    // applies the Lit file it names. Without the record nothing happens.
    static void PrelightLevel(QvLevelMap* map);

    // Opens the Lit file "rb" through the platform's path layer and reads
    // it by its magic. A file that does not open is the warning "Error
    // opening Lit file %s."; any other magic the failure "Invalid Lit file
    // version number, expecting v1.00".
    void ApplyLitFile(const char* fileName);

    // Helpers the game does not call: every registered material made ready
    // for prelighting; up to MaxModels models matching the pattern kept in
    // the object's array (their number returned); one model found by name
    // and updated; one model's materials made ready and the model updated.
    // A model without faces is not updated.
    static void PrepareAllMaterials();
    int CollectModels(const char* pattern);
    static bool UpdateModelByName(const char* name);
    static void PrepareAndUpdateModel(vx_model* model);

    vx_model* const* Models() const { return models; }
    int ModelCount() const { return modelCount; }

    // The shade index of a colour: the low 8 bits of trunc(64 x ((46 r +
    // 80 g + 25 b) / 3 / 256)) in single precision (white gives 136).
    static unsigned char ShadeIndex(int red, int green, int blue);

private:
    bool ReadVersion100(std::FILE* file);
    bool ReadVersion101(std::FILE* file);

    vx_model** models = nullptr;
    int modelCount = 0;
};
