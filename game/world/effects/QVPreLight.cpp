#include "game/world/effects/QVPreLight.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "engine/core/VxDiag.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxModelPrep.h"
#include "engine/objdb/VxObjRegistry.h"
#include "framework/KrTrace.h"
#include "game/base/MapText.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVStatus.h"
#include "game/base/QvLevelMap.h"
#include "platform/CRuntime.h"

namespace {

constexpr const char* Magic100 = "QVLITV100";
constexpr const char* Magic101 = "QVLITV101";
// The level map's record word, compared over its own length.
constexpr const char* RecordWord = "PreLighting:";
constexpr std::size_t RecordWordLength = 12;
// The longest Lit file name the record gives.
constexpr int FileNameMax = 1023;
// The characters of a model name.
#define QV_LIT_NAME_SET "[a-zA-Z 0123456789_']"
// A binary vertex record of version 1.01.
constexpr std::size_t RecordSize = 16;

// The material step: a 63-entry shade range from 0, prelit and smooth, no
// lighting.
constexpr vx_uint8 PrelitIndexBase = 0;
constexpr vx_uint8 PrelitIndexRange = 62;

void PrepareMaterial(vx_material* material)
{
    material->index_base = PrelitIndexBase;
    material->index_range = PrelitIndexRange;
    material->flags |= VX_MATF_PRELIT | VX_MATF_SMOOTH;
    material->flags &= ~VX_MATF_LIGHT;
    VxMaterialUpdate(material, VX_MATERIAL_UPDATE_SURFACE);
}

// Once per face: a material several faces share is prepared each time.
void PrepareModelMaterials(vx_model* model)
{
    for (int f = 0; f < model->nfaces; ++f)
        if (model->faces[f].material != nullptr) PrepareMaterial(model->faces[f].material);
}

vx_uint32 PrepareEach(vx_material* material, void*)
{
    PrepareMaterial(material);
    return 0;
}

// A model name, at most NameMax characters kept (the rest of a longer one
// is read and dropped), and the white space after it. False when no name
// is there.
bool ReadName(std::FILE* file, char (&name)[QVPreLight::NameMax + 1])
{
    static_assert(QVPreLight::NameMax == 127, "the width in the format below");
    if (std::fscanf(file, "%127" QV_LIT_NAME_SET, name) != 1) return false;
    std::fscanf(file, "%*" QV_LIT_NAME_SET);
    std::fscanf(file, " ");
    return true;
}

// One version 1.00 vertex record.
bool ReadRecord100(std::FILE* file, int& number, int& red, int& green, int& blue)
{
    return std::fscanf(file, "Vertex #%d\n", &number) == 1 && std::fscanf(file, "red: %d\n", &red) == 1 &&
           std::fscanf(file, "green: %d\n", &green) == 1 && std::fscanf(file, "blue: %d\n", &blue) == 1;
}

// The line end after a version 1.01 vertex count: LF or CR LF.
bool ReadLineEnd(std::FILE* file)
{
    const int c = std::getc(file);
    if (c == '\n') return true;
    return c == '\r' && std::getc(file) == '\n';
}

}  // namespace

QVPreLight::~QVPreLight() { delete[] models; }

unsigned char QVPreLight::ShadeIndex(int red, int green, int blue)
{
    const float shade =
        64.0f *
        ((46.0f * static_cast<float>(red) + 80.0f * static_cast<float>(green) + 25.0f * static_cast<float>(blue)) /
         3.0f / 256.0f);
    // The low 8 bits of the whole part, also for a colour far out of the
    // byte range (no integer conversion of a value it cannot hold).
    float low = std::fmod(std::trunc(shade), 256.0f);
    if (low < 0.0f) low += 256.0f;
    return static_cast<unsigned char>(low);
}

void QVPreLight::PrelightLevel(QvLevelMap* map)
{
    QVCallJournal::Write("QVPreLight::PrelightLevel%s", map ? "" : " (no map)");
    std::FILE* file = map != nullptr ? map->GetFile() : nullptr;
    if (file == nullptr || !maptext::FindSection(file, RecordWord, RecordWordLength)) return;
    char* name = new char[FileNameMax + 1];
    if (std::fscanf(file, "%1023s", name) == 1) {
        QVPreLight prelight;
        prelight.ApplyLitFile(name);
    }
    delete[] name;
}

void QVPreLight::ApplyLitFile(const char* fileName)
{
    std::FILE* file = crt::fopen(fileName, "rb");
    if (file == nullptr) {
        Status.Print("WARNING: Error opening Lit file %s.", fileName);
        VxWarning("Error opening Lit file %s.", fileName);
        return;
    }
    const VxDiagFileScope reading(fileName);
    char magic[32] = "";
    bool read = true;
    if (std::fscanf(file, "%31s\n", magic) == 1 && std::strcmp(magic, Magic100) == 0) {
        read = ReadVersion100(file);
    } else if (std::strcmp(magic, Magic101) == 0) {
        read = ReadVersion101(file);
    } else {
        Status.Print("Invalid Lit file version number, expecting v1.00");
        VxFailure("Invalid Lit file version number, expecting v1.00");
    }
    std::fclose(file);
    if (!read) {
        Status.Print("ERROR: Error reading Lit file %s.", fileName);
        VxWarning("Error reading Lit file %s.", fileName);
    }
}

bool QVPreLight::ReadVersion100(std::FILE* file)
{
    int count = 0;
    if (std::fscanf(file, "nodecount: %d\n", &count) != 1) return false;
    for (int i = 0; i < count; ++i) {
        char name[NameMax + 1];
        int vertices = 0;
        if (!ReadName(file, name) || std::fscanf(file, "%d\n", &vertices) != 1) return false;
        vx_model* model = VxModelFind(name);
        if (model == nullptr) {
            Status.Print("ERROR: Couldn't find model %s for prelighting.", name);
            VxFailure("Couldn't find model %s for prelighting.", name);
        } else {
            if (model->nfaces == 0) return false;
            PrepareModelMaterials(model);
        }
        // The records of a model not found are read and passed over, so
        // that the next name is read where it stands.
        for (int k = 0; k < vertices; ++k) {
            int number = 0, red = 0, green = 0, blue = 0;
            if (!ReadRecord100(file, number, red, green, blue)) return false;
            if (model == nullptr) continue;
            if (number >= 0 && number < model->nvertices) {
                vx_vertex& v = model->vertices[number];
                v.red = static_cast<vx_uint8>(red);
                v.grn = static_cast<vx_uint8>(green);
                v.blu = static_cast<vx_uint8>(blue);
                v.index = ShadeIndex(red, green, blue);
            }
            VxModelUpdate(model, VX_MODEL_UPDATE_ALL);
        }
    }
    return true;
}

bool QVPreLight::ReadVersion101(std::FILE* file)
{
    int count = 0;
    if (std::fscanf(file, "%d\n", &count) != 1) return false;
    const float step = count > 0 ? 100.0f / static_cast<float>(count) : 0.0f;
    int shown = 0;
    for (int i = 0; i < count; ++i) {
        const int percent = static_cast<int>(static_cast<float>(i) * step);
        if (percent != shown) {
            Status.Print("Prelighting Level: %i%%", percent);
            shown = percent;
        }
        char name[NameMax + 1];
        int vertices = 0;
        if (!ReadName(file, name) || std::fscanf(file, "vertcount: %d", &vertices) != 1 || !ReadLineEnd(file))
            return false;
        vx_model* model = VxModelFind(name);
        if (model == nullptr) {
            Status.Print("ERROR: Couldn't find model %s for prelighting.", name);
            krTrace("Couldn't find model %s for prelighting.\n", name);
        } else {
            if (model->nfaces == 0) return false;
            VxModelUpdate(model, VX_MODEL_UPDATE_ALL);
            PrepareModelMaterials(model);
            if (vertices != model->nvertices) {
                Status.Print("PRELIGHT: Bad number of vertices in model %s.\n", model->identifier);
                VxFailure("PRELIGHT: Bad number of vertices in model %s.\n", model->identifier);
            }
        }
        // Records past the model's vertices, and those of a model not
        // found, are read and dropped.
        for (int k = 0; k < vertices; ++k) {
            unsigned char record[RecordSize];
            if (std::fread(record, 1, RecordSize, file) != RecordSize) return false;
            if (model == nullptr || k >= model->nvertices) continue;
            vx_vertex& v = model->vertices[k];
            v.red = record[0];
            v.grn = record[4];
            v.blu = record[8];
            v.index = record[12];
        }
        if (model != nullptr) VxModelUpdate(model, VX_MODEL_UPDATE_ALL);
    }
    Status.Print("Prelighting Level: Done");
    return true;
}

void QVPreLight::PrepareAllMaterials() { VxMaterialEnum(nullptr, &PrepareEach, nullptr); }

int QVPreLight::CollectModels(const char* pattern)
{
    if (models == nullptr) models = new vx_model*[MaxModels]();
    modelCount = VxModelFindMany(pattern, models, MaxModels);
    if (modelCount < 0) modelCount = 0;
    return modelCount;
}

bool QVPreLight::UpdateModelByName(const char* name)
{
    vx_model* model = VxModelFind(name);
    if (model == nullptr || model->nfaces == 0) return false;
    VxModelUpdate(model, VX_MODEL_UPDATE_ALL);
    return true;
}

void QVPreLight::PrepareAndUpdateModel(vx_model* model)
{
    if (model == nullptr) return;
    PrepareModelMaterials(model);
    if (model->nfaces > 0) VxModelUpdate(model, VX_MODEL_UPDATE_ALL);
}
