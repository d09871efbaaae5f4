#include "game/world/anim/QV3DAnimDispatch.h"

#include <cstring>
#include <sstream>

#include "engine/core/VxDiag.h"
#include "engine/core/VxStdLib.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/KrTrace.h"
#include "game/base/MapText.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVStatus.h"
#include "game/base/QvLevelMap.h"
#include "game/base/Word.h"
#include "game/world/anim/QV3DAnimAction.h"
#include "game/world/anim/QV3DAnimDevice.h"
#include "game/world/anim/Vta.h"
#include "game/world/collision/QV3DAnimPoly.h"
#include "game/world/collision/QV3DCollDispatch.h"

QV3DAnimDispatch levelAnimDispatch;

namespace {

QV3DAnimDispatchServices services;
QV3DAnimDispatchTestServices testServices;

// A field of an ANIMMESH record: its first MaxWord characters; the rest of
// a longer word is passed over, so that it is not taken for the next field.
bool ReadField(std::FILE* file, char (&field)[QV3DAnimDispatch::MaxWord + 1])
{
    if (std::fscanf(file, " %127s", field) != 1) return false;
    (void)std::fscanf(file, "%*[^ \t\n\v\f\r]");
    return true;
}

// An action name the state text can carry: a quoted word that holds no
// quote of its own, inside the store's apostrophes.
bool Storable(const char* name)
{
    return name != nullptr && std::strchr(name, '\'') == nullptr && std::strchr(name, '"') == nullptr;
}

// One device's six fields of a state text.
struct DeviceRecord {
    Word name;
    int loopType = 0, stopped = 0, hidden = 0, direction = 0, frame = 0;
};

// Reads the next device's fields; false when they do not read or hold a
// value the game never writes: a loop type beyond the loop types (the
// commands STOP, PAUSE and RESUME are never a loop type), a flag other
// than 0 and 1, a direction other than 1 and -1, a frame below 0. The
// frame step adds the direction to the frame, so any other direction
// skips frames or overflows.
bool ReadRecord(std::istream& in, DeviceRecord& record)
{
    if (!(in >> record.name >> record.loopType >> record.stopped >> record.hidden >> record.direction >> record.frame))
        return false;
    const auto flag = [](int value) { return value == 0 || value == 1; };
    return record.loopType >= enACTION_NULL && record.loopType <= PONG && flag(record.stopped) && flag(record.hidden) &&
           (record.direction == 1 || record.direction == -1) && record.frame >= 0;
}

}  // namespace

QV3DAnimDispatch::~QV3DAnimDispatch() { Release(); }

void QV3DAnimDispatch::SetServices(const QV3DAnimDispatchServices* given)
{
    services = given != nullptr ? *given : QV3DAnimDispatchServices{};
}

const QV3DAnimDispatchServices& QV3DAnimDispatch::Services() { return services; }

void QV3DAnimDispatch::SetTestServices(const QV3DAnimDispatchTestServices* given)
{
    testServices = given != nullptr ? *given : QV3DAnimDispatchTestServices{};
}

void QV3DAnimDispatch::Load(QvLevelMap* map)
{
    QVCallJournal::Write("QV3DAnimDispatch::Load%s", map ? "" : " (no map)");
    Load(map != nullptr ? map->GetFile() : nullptr);
}

void QV3DAnimDispatch::Load(std::FILE* file)
{
    Release();
    if (services.createCreatureManager != nullptr) creatureManager = services.createCreatureManager();
    if (file == nullptr) return;

    // First pass: the devices, so that their array is made once.
    std::rewind(file);
    std::string word;
    int counted = 0;
    while (maptext::ReadWord(file, word))
        if (VxStrNICmp(word.c_str(), "DEVICE", 6) == 0) ++counted;
    devices.reserve(static_cast<std::size_t>(counted));
    animMeshes.reserve(MaxAnimMeshes);

    // Second pass.
    std::clearerr(file);
    std::rewind(file);
    int shown = 0;
    for (;;) {
        const long at = std::ftell(file);
        if (!maptext::ReadWord(file, word)) break;
        if (VxStrNICmp(word.c_str(), "DEVICE", 6) == 0) {
            const int percent = deviceCount * (counted > 0 ? 100 / counted : 0);
            if (percent != shown) {
                shown = percent;
                Status.Print("Loading Animations: %i%%", percent);
            }
            // The array holds what the first pass counted; a device beyond
            // it is still kept (the collision engine holds it already).
            if (deviceCount >= counted) VxWarning("Exceeded alloted memory for devices");
            std::fseek(file, at, SEEK_SET);
            devices.push_back(new QV3DAnimDevice(file));
            ++deviceCount;
        } else if (VxStrNICmp(word.c_str(), "ANIMMESH", 8) == 0) {
            char meshName[MaxWord + 1] = "", fileName[MaxWord + 1] = "";
            if (!ReadField(file, meshName) || !ReadField(file, fileName)) break;
            if (animMeshCount >= MaxAnimMeshes) {
                VxWarning("Exceeded alloted memory for animated meshes: %s skipped", meshName);
                continue;
            }
            animMeshes.push_back(new Vta(fileName, meshName));
            ++animMeshCount;
        } else if (VxStrNICmp(word.c_str(), "BEAST", 5) == 0) {
            if (creatureManager == nullptr || services.loadBeasts == nullptr) continue;
            std::fseek(file, at, SEEK_SET);
            services.loadBeasts(creatureManager, file);
        } else if (VxStrICmp(word.c_str(), "PATH") == 0) {
            if (creatureManager == nullptr || services.loadPaths == nullptr) continue;
            std::fseek(file, at, SEEK_SET);
            services.loadPaths(creatureManager, file);
        }
        // A reader that leaves the file where it found it would be met
        // again and again: the pass goes on after the word.
        if (std::ftell(file) <= at) {
            std::fseek(file, at, SEEK_SET);
            maptext::ReadWord(file, word);
        }
    }
    if (devices.empty()) std::vector<QV3DAnimDevice*>().swap(devices);
    if (animMeshes.empty()) std::vector<Vta*>().swap(animMeshes);
    Status.Print("Loading Animations: Done");
}

void QV3DAnimDispatch::Clear()
{
    QVCallJournal::Write("QV3DAnimDispatch::Clear");
    Release();
}

void QV3DAnimDispatch::Release()
{
    for (QV3DAnimDevice* device : devices) {
        if (processCollDispatch != nullptr) processCollDispatch->RemoveDevice(device);
        delete device;
    }
    std::vector<QV3DAnimDevice*>().swap(devices);
    deviceCount = 0;
    for (Vta* mesh : animMeshes)
        delete mesh;
    std::vector<Vta*>().swap(animMeshes);
    animMeshCount = 0;
    if (creatureManager != nullptr && services.deleteCreatureManager != nullptr)
        services.deleteCreatureManager(creatureManager);
    creatureManager = nullptr;
}

bool QV3DAnimDispatch::NoteLoadedFile(const char* path) const
{
    if (creatureManager == nullptr || services.noteLoadedFile == nullptr) return true;
    return services.noteLoadedFile(creatureManager, path);
}

void QV3DAnimDispatch::Tick()
{
    for (QV3DAnimDevice* device : devices)
        device->Tick();
    for (Vta* mesh : animMeshes)
        mesh->Step();
}

void QV3DAnimDispatch::InsertTickTask()
{
    KrSched* sched = theTitle != nullptr ? theTitle->scheduler : nullptr;
    if (sched != nullptr && krTheCollisionPhase != nullptr)
        sched->insertFunc(krTheCollisionPhase, &TickTask, this, this, 1, 1, nullptr);
}

void QV3DAnimDispatch::RemoveTickTask()
{
    if (KrSched* sched = theTitle != nullptr ? theTitle->scheduler : nullptr; sched != nullptr) sched->remove(this);
}

void QV3DAnimDispatch::TickTask(void* dispatch) { static_cast<QV3DAnimDispatch*>(dispatch)->Tick(); }

QV3DAnimDevice* QV3DAnimDispatch::FindDevice(const char* name) const
{
    if (name == nullptr) return nullptr;
    for (QV3DAnimDevice* device : devices)
        if (device->name == name) return device;
    return nullptr;
}

Vta* QV3DAnimDispatch::FindAnimMesh(const char* name) const
{
    if (name == nullptr) return nullptr;
    for (Vta* mesh : animMeshes)
        if (mesh->name != nullptr && std::strcmp(mesh->name, name) == 0) return mesh;
    return nullptr;
}

std::string QV3DAnimDispatch::SaveState() const
{
    std::ostringstream out;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const QV3DAnimDevice* device = devices[i];
        const QV3DAnimAction* action = device->currentAction;
        if (i != 0) out << ' ';
        const char* name = action != nullptr ? action->Name() : nullptr;
        if (name != nullptr && !Storable(name)) {
            char line[kr::TraceMaxLength + 1];
            std::snprintf(line, sizeof line,
                          "Warning: the action %s of device %s cannot be saved by its name; it is saved as none.\n",
                          name, device->name.c_str());
            if (testServices.trace != nullptr)
                testServices.trace(line);
            else
                krTrace("%s", line);
            name = nullptr;
        }
        out << Word(name) << ' ';
        if (action == nullptr) {
            out << 0 << ' ' << 1 << ' ' << 0 << ' ' << 1 << ' ' << 0;
            continue;
        }
        const QV3DAnimPoly* first = action->nodes.empty() ? nullptr : action->nodes.front();
        out << static_cast<int>(action->loopType) << ' ' << (action->stopped ? 1 : 0) << ' '
            << (first != nullptr && first->hidden != 0 ? 1 : 0) << ' ' << action->direction << ' '
            << action->currentFrame;
    }
    return out.str();
}

void QV3DAnimDispatch::RestoreState(const char* text)
{
    if (text == nullptr) return;
    std::istringstream in(text);
    for (QV3DAnimDevice* device : devices) {
        DeviceRecord record;
        if (!ReadRecord(in, record)) return;
        // A device saved without an action name keeps its loaded state.
        if (static_cast<const char*>(record.name) == nullptr) continue;
        device->SetActionState(record.name, record.loopType);
        QV3DAnimAction* action = device->currentAction;
        if (action == nullptr) continue;
        if (record.stopped == 1)
            action->Stop();
        else
            action->Start();
        // Hidden is the whole hide (render style and collision too);
        // shown keeps the action as it was loaded.
        if (record.hidden == 1) action->Hide();
        // The loop type, direction and frame as they were saved: setting
        // the loop type above may have turned the action round or put it
        // at an end (PONG on a stopped action goes to its last frame), and
        // a closing door must come back where it stood.
        action->loopType = static_cast<enACTION>(record.loopType);
        action->direction = record.direction;
        action->PutAtFrame(record.frame);
    }
}

bool QV3DAnimDispatch::IsStateText(const char* text)
{
    if (text == nullptr) return false;
    std::istringstream in(text);
    while (!(in >> std::ws).eof()) {
        DeviceRecord record;
        if (!ReadRecord(in, record)) return false;
    }
    return true;
}
