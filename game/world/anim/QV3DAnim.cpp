#include "game/world/anim/QV3DAnim.h"

#include <strings.h>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/VxDiag.h"
#include "engine/core/VxLevelBudget.h"
#include "engine/core/VxResource.h"
#include "engine/core/VxStdLib.h"
#include "engine/math/VxMatrix.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxModel.h"
#include "framework/KrTrace.h"
#include "framework/display/KrDisplayHost.h"
#include "game/base/MapText.h"
#include "game/base/QVStatus.h"
#include "game/world/anim/QV3DAnimDispatch.h"
#include "game/world/anim/QV3DAnimPreLoader.h"
#include "game/world/collision/QV3DAnimPoly.h"
#include "game/world/scene/ActorBinding.h"
#include "game/world/scene/ActorWalk.h"
#include "game/world/scene/QVPortalCells.h"
#include "platform/CRuntime.h"

namespace {

constexpr const char* MagicText = "PELORA_3DA_A_001";
constexpr const char* MagicBinary = "PELORA_3DA_B_001";
constexpr const char* OldFormWord = "framecount";
constexpr std::size_t OldFormWordLength = 10;
// One line of a text file, terminator included.
constexpr int LineSize = 1024;
// A matrix of a binary file: twelve 32-bit floats.
constexpr long MatrixBytes = 48;
// The most matrices (frames times nodes) a file may give: 48 MB of them,
// where the demo's door has 16.
constexpr long long MaxNodeFrames = 1 << 20;
constexpr char Separator = '\n';
constexpr const char* AnimsPath = "Globals/Anims";
constexpr const char* GlobalNodeMark = "glb_";
constexpr const char* UsedName = "used";

// A level of portals whose cells were made: the action reader's nodes are
// pieces of its cells.
bool InCells() { return QVPortalCells::LevelHasPortals() && QVPortalCells::Current() != nullptr; }

// One 3DA file being read: the frame state it fills and what the reader
// reports where.
class Reader {
public:
    Reader(QV3DAnimFrames& state, const char* fileName, QV3DAnimReader reader, const ActorBinding& binding,
           std::FILE* file)
        : state_(state), fileName_(fileName), action_(reader == QV3DAnimReader::Action), binding_(binding), file_(file)
    {
        std::fseek(file_, 0, SEEK_END);
        size_ = std::ftell(file_);
        std::fseek(file_, 0, SEEK_SET);
        if (size_ < 0) size_ = 0;
    }

    bool Read(bool prepareNodes)
    {
        char line[LineSize];
        if (!ReadLine(line)) return Unrecognised();
        // The rest of an overlong first line belongs to it.
        if (std::strchr(line, '\n') == nullptr) SkipToLineEnd();
        bool read;
        if (std::strstr(line, MagicBinary) != nullptr) {
            read = ReadBinary();
        } else if (std::strstr(line, MagicText) != nullptr) {
            read = ReadText();
        } else if (strncasecmp(line, OldFormWord, OldFormWordLength) == 0) {
            std::rewind(file_);
            read = ReadText();
        } else {
            return Unrecognised();
        }
        if (read && prepareNodes) Prepare();
        return read;
    }

    bool Unrecognised()
    {
        if (action_) Status.Print("ERROR: Obsolete or unrecognized animation format in file: %s", fileName_);
        VxWarning("Obsolete or unrecognized animation format in file: %s", fileName_);
        return false;
    }

private:
    bool ReadLine(char* line) { return std::fgets(line, LineSize, file_) != nullptr; }
    void SkipToLineEnd()
    {
        for (int c = std::fgetc(file_); c != EOF && c != '\n'; c = std::fgetc(file_)) {}
    }

    // Counts no file of this size can hold are not a 3DA file's: every
    // node of every frame takes a line (or a name) of its own. Nor are
    // more matrices than MaxNodeFrames.
    bool Believable(long long count) const { return count <= size_ && count <= MaxNodeFrames; }

    void Start(int frames, int nodeCount)
    {
        state_.frameCount = frames;
        state_.endFrame = frames - 1;
        state_.nodeCount = nodeCount;
        state_.nodes.assign(static_cast<std::size_t>(nodeCount), nullptr);
    }

    // The text forms: counts, then "frame" and "transform" lines to the
    // end. Frames at or beyond the count and transforms beyond the node
    // count are reported and passed over; without a "framecount" line the
    // file has no frames and nothing is stored.
    bool ReadText()
    {
        char line[LineSize];
        int frames = 0;
        int count = 0;
        if (!ReadLine(line)) return Unrecognised();
        if (std::sscanf(line, "framecount %d", &count) == 1) {
            frames = count < 0 ? 0 : count;
            if (!ReadLine(line)) return Unrecognised();
        }
        if (std::sscanf(line, "nodecount %d", &count) != 1 || count < 1 ||
            !Believable(static_cast<long long>(frames) * count) || !Believable(count)) {
            krTrace("3DA file %s: no node count, or counts beyond the file\n", fileName_);
            return Unrecognised();
        }
        Start(frames, count);

        std::vector<bool> tried(static_cast<std::size_t>(count), false);
        int frame = 0;
        bool frameInRange = frames > 0;
        int node = 0;
        char* name = new char[LineSize];
        while (ReadLine(line)) {
            float m[12];
            int f = 0;
            if (std::sscanf(line, "frame %d", &f) == 1) {
                node = 0;
                frame = f;
                frameInRange = f >= 0 && f < frames;
                if (!frameInRange) VxWarning("Too many frames defined in %s", fileName_);
            } else if (std::sscanf(line, "transform \"%1023[^\"]\" %f %f %f %f %f %f %f %f %f %f %f %f", name, &m[0],
                                   &m[1], &m[2], &m[3], &m[4], &m[5], &m[6], &m[7], &m[8], &m[9], &m[10],
                                   &m[11]) == 13) {
                const int index = node++;
                if (!frameInRange) continue;
                if (index >= count) {
                    if (index == count) VxWarning("Too many nodes defined in %s", fileName_);
                    continue;
                }
                const auto slot = static_cast<std::size_t>(index);
                if (frame == 0 && !tried[slot]) {
                    tried[slot] = true;
                    bool refused = false;
                    vx_actor* actor = Find(name, refused);
                    if (actor != nullptr)
                        state_.nodes[slot] = Bind(actor, name);
                    else if (refused)
                        Refuse(name);
                    else
                        VxWarning("Invalid object name: %s, in 3DA file %s", name, fileName_);
                }
                Store(state_.nodes[slot], frame, m);
            }
        }
        delete[] name;
        return true;
    }

    // The binary form: counts, separator, names, then frame-major
    // matrices to the very end of the file. Everything is checked before
    // a node is bound, so a broken file changes nothing in the world.
    bool ReadBinary()
    {
        std::int32_t frames = 0;
        std::int32_t count = 0;
        if (!ReadInt(frames) || !ReadInt(count)) return Broken("gotCount == readCount");
        if (frames < 1) return Broken("myFrameCount");
        if (count < 1) return Broken("myNodeCount");
        if (std::fgetc(file_) != Separator) return Broken("separator");
        if (!Believable(count)) return Broken("gotCount == readCount");
        std::vector<std::string> names(static_cast<std::size_t>(count));
        for (std::string& n : names)
            if (!ReadName(n)) return Broken("node name");
        const long rest = size_ - std::ftell(file_);
        const long perFrame = static_cast<long>(count) * MatrixBytes;
        if (frames > rest / perFrame || !Believable(static_cast<long long>(frames) * count))
            return Broken("gotCount == readCount");
        if (rest != frames * perFrame) return Broken("FileExhausted(myFile)");

        Start(frames, count);
        for (std::size_t i = 0; i < names.size(); ++i) {
            const char* name = names[i].c_str();
            bool refused = false;
            vx_actor* actor = levelAnimPreLoader.Lookup(name);
            if (actor != nullptr && !MayTake(actor)) {
                refused = true;
                actor = nullptr;
            }
            if (actor == nullptr) actor = Find(name, refused);
            if (actor == nullptr && refused) {
                Refuse(name);
                continue;
            }
            if (actor == nullptr) {
                if (action_) Status.Print("ERROR: Can't find model to animate: %s", name);
                VxWarning("Can't find model to animate: %s", name);
                continue;
            }
            state_.nodes[i] = Bind(actor, name);
            if (state_.nodes[i] == nullptr) continue;
            // The actor takes a name of its own, so that the same name
            // further down the file (or in another file) finds another.
            char* old = actor->identifier;
            actor->identifier = VxResStrDup(actor, UsedName);
            if (old != nullptr && VxResIsChild(actor, old)) VxResFree(old);
        }
        for (int f = 0; f < frames; ++f) {
            for (QV3DAnimPoly* node : state_.nodes) {
                unsigned char bytes[MatrixBytes];
                if (std::fread(bytes, 1, sizeof bytes, file_) != sizeof bytes) {
                    state_.frameCount = 0;
                    state_.endFrame = -1;
                    return Broken("gotCount == readCount");
                }
                float m[12];
                for (int k = 0; k < 12; ++k) {
                    const std::uint32_t bits = static_cast<std::uint32_t>(bytes[4 * k]) |
                                               static_cast<std::uint32_t>(bytes[4 * k + 1]) << 8 |
                                               static_cast<std::uint32_t>(bytes[4 * k + 2]) << 16 |
                                               static_cast<std::uint32_t>(bytes[4 * k + 3]) << 24;
                    std::memcpy(&m[k], &bits, sizeof bits);
                }
                Store(node, f, m);
            }
        }
        return true;
    }

    bool ReadInt(std::int32_t& out)
    {
        unsigned char b[4];
        if (std::fread(b, 1, sizeof b, file_) != sizeof b) return false;
        const std::uint32_t bits = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                   static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
        std::memcpy(&out, &bits, sizeof out);
        return true;
    }
    bool ReadName(std::string& out)
    {
        for (int c = std::fgetc(file_); c != '\n'; c = std::fgetc(file_)) {
            if (c == EOF || static_cast<int>(out.size()) == QV3DAnimFrames::MaxNodeName) return false;
            out.push_back(static_cast<char>(c));
        }
        return true;
    }

    // A binary file that breaks one of its rules: the trace names the rule.
    bool Broken(const char* rule)
    {
        krTrace("3DA file %s breaks its rule: %s\n", fileName_, rule);
        return Unrecognised();
    }

    // Whether the reader may move the actor: the device reader a piece of
    // the level's scene, the creature reader its creature's own parts
    // (ActorBinding.h).
    bool MayTake(vx_actor* actor) const { return binding_.MayTake(actor); }

    // The first actor of that name the reader may take; refused is set
    // when an actor of that name was passed over.
    vx_actor* Find(const char* name, bool& refused) const { return binding_.Find(name, refused); }

    // A node naming only actors the reader may not move is left out.
    void Refuse(const char* name) const
    {
        if (action_) {
            Status.Print("ERROR: 3DA file %s names %s, not an actor of the level; it is left out", fileName_, name);
            VxWarning("3DA file %s names %s, not an actor of the level; it is left out", fileName_, name);
        } else {
            VxWarning("3DA file %s names %s, not a part of its creature; it is left out", fileName_, name);
        }
    }

    // Makes the node for a found actor under the reader's parent. An
    // action's node whose collision tables (the frame count times its
    // model's vertices and faces) would be more than a node may take is
    // left out, and its actor stays where it is; so is a node whose
    // matrices (and an action's node's tables) the level's memory budget
    // has no room for (VxLevelBudget.h: the budget's warning names the file
    // and the node).
    QV3DAnimPoly* Bind(vx_actor* actor, const char* name)
    {
        VxLevelCharge tables;
        if (actor->model == nullptr) {
            if (action_) Status.Print("ERROR: There is no model attached to actor: %s", name);
            VxWarning("There is no model attached to actor: %s", name);
        } else if (action_) {
            const std::uint64_t bytes =
                QV3DAnimPoly::TableBytes(state_.frameCount, actor->model->nvertices, actor->model->nfaces);
            if (bytes > QV3DAnimPoly::MaxTableBytes) {
                const int frames = state_.frameCount;
                const int vertices = actor->model->nvertices;
                Status.Print("ERROR: 3DA file %s: %d frames of %s's %d vertices are too many; it is left out",
                             fileName_, frames, name, vertices);
                VxWarning("3DA file %s: %d frames of %s's %d vertices are too many; it is left out", fileName_, frames,
                          name, vertices);
                return nullptr;
            }
            if (!tables.Take(bytes, fileName_, (std::string(name) + "'s collision tables").c_str())) return nullptr;
        }
        VxLevelCharge matrices;
        if (!matrices.Take(QV3DAnimPoly::MatrixBytes(state_.frameCount), fileName_,
                           (std::string(name) + "'s frames").c_str()))
            return nullptr;
        QV3DAnimPoly* node = nullptr;
        if (!VxLevelAllocate("an animated node's frames",
                             [&] { node = new QV3DAnimPoly(state_.frameCount, actor, Parent(actor, name)); }))
            return nullptr;
        node->file = fileName_;
        node->matricesCharge = std::move(matrices);
        node->tablesCharge = std::move(tables);
        return node;
    }

    vx_actor* Parent(vx_actor* actor, const char* name) const
    {
        vx_actor* anims = VxActorSearch(krHostRoot(), AnimsPath);
        if (action_ && InCells() && std::strstr(name, GlobalNodeMark) == nullptr) {
            vx_actor* dynamic = GetDynamicGroup(CellOfPart(actor));
            if (dynamic != nullptr) return dynamic;
        }
        // Without the group the actor stays where it is.
        return anims != nullptr ? anims : actor->parent;
    }

    // A matrix with a number that is not finite places nothing: the frame
    // keeps the identity, and the first such matrix of the file is warned
    // about.
    void Store(QV3DAnimPoly* node, int frame, const float m[12])
    {
        if (node == nullptr || frame < 0 || static_cast<std::size_t>(frame) >= node->matrices.size()) return;
        for (int k = 0; k < 12; ++k) {
            if (std::isfinite(m[k])) continue;
            if (!warnedNotFinite_)
                VxWarning("A matrix of frame %d in 3DA file %s holds a number that is not finite; it is ignored", frame,
                          fileName_);
            warnedNotFinite_ = true;
            return;
        }
        vx_matrix34& out = node->matrices[static_cast<std::size_t>(frame)];
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                out.m[r][c] = m[3 * r + c];
    }

    void Prepare()
    {
        for (QV3DAnimPoly* node : state_.nodes)
            if (node != nullptr) node->Prepare();
    }

    QV3DAnimFrames& state_;
    const char* fileName_;
    bool warnedNotFinite_ = false;
    bool action_;
    ActorBinding binding_;
    std::FILE* file_;
    long size_ = 0;
};

}  // namespace

vx_actor* FindActorByName(vx_actor* root, const char* name)
{
    if (name == nullptr) return nullptr;
    return FirstActorNamed(root, name, [](vx_actor*) { return true; });
}

QV3DAnimFrames::QV3DAnimFrames() = default;

QV3DAnimFrames::~QV3DAnimFrames()
{
    for (QV3DAnimPoly* node : nodes)
        delete node;
}

bool QV3DAnimFrames::Load(const char* fileName, QV3DAnimReader reader, bool prepareNodes, vx_actor* const* own,
                          std::int32_t ownCount)
{
    for (QV3DAnimPoly* node : nodes)
        delete node;
    nodes.clear();
    frameCount = 0;
    currentFrame = 0;
    direction = 1;
    startFrame = 0;
    endFrame = -1;
    pauseFrame = -1;
    stopped = false;
    nodeCount = 0;

    std::FILE* file = fileName != nullptr ? crt::fopen(fileName, "rb") : nullptr;
    if (file == nullptr) {
        if (reader == QV3DAnimReader::Action) Status.Print("ERROR: Error opening file: %s", fileName ? fileName : "");
        VxWarning("Error opening file: %s", fileName ? fileName : "");
        return false;
    }
    const VxDiagFileScope reading(fileName);
    const ActorBinding binding =
        reader == QV3DAnimReader::Action ? ActorBinding::LevelScene() : ActorBinding::Own(own, ownCount);
    Reader r(*this, fileName, reader, binding, file);
    const bool read = r.Read(prepareNodes);
    std::fclose(file);
    return read;
}

bool QV3DAnimFrames::Step()
{
    if (pauseFrame != -1 && currentFrame == pauseFrame) Stop();
    if (stopped || frameCount == 0) return false;
    bool moved = true;
    const int remaining = direction >= 0 ? endFrame - currentFrame : currentFrame;
    if (remaining < 1) {
        switch (loopType) {
        case LOOP: currentFrame = direction >= 0 ? 0 : endFrame; break;
        case PING_PONG: direction = -direction; break;
        case PLAY_ONCE:
        case PING:
        case PONG:
            Stop();
            moved = false;
            ReachedEnd();
            break;
        default: break;
        }
    } else {
        currentFrame += direction;
    }
    if (moved) ApplyFrame(currentFrame);
    return moved;
}

void QV3DAnimFrames::Stop()
{
    stopped = true;
    for (QV3DAnimPoly* node : nodes)
        if (node != nullptr) node->Stop();
}

void QV3DAnimFrames::Start()
{
    pauseFrame = -1;
    stopped = false;
    for (QV3DAnimPoly* node : nodes)
        if (node != nullptr) node->Start();
}

void QV3DAnimFrames::Rewind()
{
    currentFrame = 0;
    for (QV3DAnimPoly* node : nodes)
        if (node != nullptr) node->currentFrame = node->previousFrame = 0;
}

void QV3DAnimFrames::GoToEnd()
{
    // An action without frames has no end: it stays at frame 0, which a
    // save writes and reads back (-1 it would refuse).
    const std::int32_t end = endFrame > 0 ? endFrame : 0;
    currentFrame = end;
    for (QV3DAnimPoly* node : nodes)
        if (node != nullptr) node->currentFrame = node->previousFrame = end;
}

void QV3DAnimFrames::SetLoopType(enACTION type)
{
    if ((loopType == PING && type == PONG) || (loopType == PONG && type == PING)) {
        Reverse();
    } else if (type == PING && stopped) {
        direction = 1;
        Rewind();
    } else if (type == PONG && stopped) {
        direction = -1;
        GoToEnd();
    }
    loopType = type;
}

void QV3DAnimFrames::ApplyFrame(int f)
{
    if (f < 0 || f >= frameCount) return;
    for (QV3DAnimPoly* node : nodes)
        if (node != nullptr) node->SetFrame(f);
}

QV3DAnim::QV3DAnim(const char* fileName, vx_actor* const* own, std::int32_t ownCount)
{
    // Creatures of one kind share their animation's nodes, so only the
    // first load of a file in the level prepares them: a second
    // preparation would move the shared model by frame 0 once more.
    Load(fileName, QV3DAnimReader::Creature, levelAnimDispatch.NoteLoadedFile(fileName), own, ownCount);
    SetLoopType(LOOP);
}
