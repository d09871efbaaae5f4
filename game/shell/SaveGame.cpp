#include "game/shell/SaveGame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <istream>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>

#include "engine/core/VxDiag.h"
#include "framework/math/KrRotation.h"
#include "framework/math/KrVector.h"
#include "game/creatures/FollowCam.h"
#include "game/gem/Gem.h"
#include "game/gem/GemLevelLoad.h"
#include "game/ui/QVBackpack.h"
#include "game/world/logic/QVGameObjs.h"
#include "game/world/render/QVPortalRenderer.h"
#include "platform/CRuntime.h"

const Word SaveGameVersion("version1.3");

namespace {

const char SavedMessage[] = "Game Saved\n";
const char SaveErrorMessage[] = "Error Saving Game.\n";
const char LoadErrorMessage[] = "Error Loading Game.\n";
const char VersionMessage[] = "Invalid Save file version\n";
const char NotNowMessage[] = "The game cannot be saved now.\n";
// The mark before the player's look up or down, and the one before the
// script pictures, the file's last piece.
const char LookWord[] = "look";
const char PicturesWord[] = "pictures";

// The whole file as text (CR LF read as LF); false when it cannot be opened
// or read. Read as bytes with the line ends turned here: a text-mode read
// would end at a Ctrl-Z, which a saved word may hold.
bool ReadWholeFile(const char* fileName, std::string* text)
{
    std::FILE* file = crt::fopen(fileName, "rb");
    if (file == nullptr) return false;
    std::string raw;
    char buffer[4096];
    for (;;) {
        std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
        raw.append(buffer, got);
        if (got < sizeof buffer) break;
    }
    bool read = std::ferror(file) == 0;
    std::fclose(file);
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        text->push_back(raw[i]);
    }
    return read;
}

}  // namespace

bool WriteSaveGame(std::ostream& out)
{
    // Positions come back exactly as they were: every float is written with
    // as many digits as it takes to read it back unchanged.
    const std::streamsize precision = out.precision(std::numeric_limits<float>::max_digits10);
    out << SaveGameVersion << ' ';
    GameEngine.SerializeTo(out) << ' ';
    gameBackpack.SerializeTo(out);
    out << ' ' << Word(QVPortalRenderer::GetCurrentCellName()) << ' ';
    // Without a player (never so in play) the file still reads back: the
    // origin, facing the start direction.
    KrVector3 position(0.0f, 0.0f, 0.0f);
    KrRotation orientation = KrRotation::identity();
    if (theHero != nullptr) {
        position = theHero->position;
        orientation = theHero->orientation;
    }
    out << position << ' ' << orientation << ' ';
    GameObjs.SerializeTo(out);
    // The look up or down and the script pictures come last, so that a
    // file without them still loads.
    out << ' ' << LookWord << ' ' << (theHero != nullptr ? theHero->ActualUpLooking : 0.0f) << " X " << PicturesWord
        << ' ';
    GameEngine.SerializePicturesTo(out);
    out.precision(precision);
    return static_cast<bool>(out);
}

SaveGameRead ReadSaveGame(std::istream& in)
{
    // A version word cut short is not the version, even when its text is.
    Word version;
    if (!(in >> version) || version.IsNull() || version != SaveGameVersion) return SaveGameRead::WrongVersion;

    // Every piece is read into memory and checked before any of it is put
    // in place: a save cut short or damaged anywhere leaves the game as it
    // was.
    GEM::SavedState script;
    if (!GEM::ReadSavedState(in, &script)) return SaveGameRead::Damaged;
    QVBackpack backpack;
    if (!backpack.SerializeFrom(in)) return SaveGameRead::Damaged;
    Word cell;
    if (!(in >> cell)) return SaveGameRead::Damaged;
    KrVector3 position;
    KrRotation read;
    if (!(in >> position >> read)) return SaveGameRead::Damaged;
    // The game writes a finite place and a rotation: anything else (NaN,
    // infinity, a quaternion of zeros) would put the player nowhere.
    KrRotation orientation;
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z) ||
        !krRotationFromOutside(read.x, read.y, read.z, read.w, orientation))
        return SaveGameRead::Damaged;
    QVGameObjs::ObjectList objects;
    if (!QVGameObjs::ReadObjects(in, &objects)) return SaveGameRead::Damaged;
    // Older saves end here: their player looks straight ahead. Saves
    // written before the pictures end after the look: the game loaded
    // keeps the pictures its level's LOADING shows.
    float look = 0.0f;
    std::string word;
    if (in >> word) {
        // Its end mark tells a piece cut short from a whole one.
        if (word != LookWord || !(in >> look) || !std::isfinite(look) || !(in >> word) || word != "X")
            return SaveGameRead::Damaged;
        if (in >> word && (word != PicturesWord || !GEM::ReadSavedPictures(in, &script) || in >> word))
            return SaveGameRead::Damaged;
    }

    // In the file's order: the script engine's piece starts the saved
    // level (a new game: objects and backpack emptied), and the others then
    // put the backpack, the player and the objects back into it.
    // The backpack goes back before the level's LOADING runs, so that what
    // its traps make of what the player carries (the gem's sparkle) is what
    // was there when the game was saved.
    // What LOADING's traps give or take (an ADDINVENTORY there runs at
    // every load) is undone after them: the game holds exactly the saved
    // backpack.
    std::ostringstream saved;
    backpack.SerializeTo(saved);
    script.PutBeforeLoading = [&backpack] { gameBackpack.TakeFrom(backpack); };
    GameEngine.PutSavedState(script);
    std::istringstream again(saved.str());
    if (backpack.SerializeFrom(again)) gameBackpack.TakeFrom(backpack);
    // A cell the level does not have (or none, in a level of cells: the
    // save was edited or damaged) is found from the player's place, so
    // that the render and the portal crossings start from his room.
    QVPortalRenderer::SetCurrentCellOrAround(cell, position.x, position.y, position.z);
    if (theHero != nullptr) {
        theHero->SetWhere(position, orientation);
        theHero->ActualUpLooking = std::clamp(look, -FollowCam::MaxUpLooking, FollowCam::MaxUpLooking);
    }
    GameObjs.TakeObjects(std::move(objects));
    return SaveGameRead::Loaded;
}

bool SaveGameToFile(const char* fileName)
{
    // A trap or a level load half done is not saved: a load could not do
    // the other half.
    if (!GameEngine.CanBeSaved()) {
        GameEngine.SlipSay(NotNowMessage);
        return false;
    }
    std::ostringstream out;
    bool saved = fileName != nullptr && *fileName != '\0' && WriteSaveGame(out);
    if (saved) {
        const std::string text = out.str();
        saved = crt::replaceFile(fileName, text.data(), text.size(), true) == 0;
    }
    GameEngine.SlipSay(saved ? SavedMessage : SaveErrorMessage);
    return saved;
}

bool LoadGameFromFile(const char* fileName)
{
    std::string text;
    if (fileName == nullptr || *fileName == '\0' || !ReadWholeFile(fileName, &text)) {
        GameEngine.SlipSay(LoadErrorMessage);
        return false;
    }
    std::istringstream in(text);
    const VxDiagFileScope reading(fileName);
    switch (ReadSaveGame(in)) {
    case SaveGameRead::Loaded: return true;
    case SaveGameRead::WrongVersion: GameEngine.SlipSay(VersionMessage); return false;
    case SaveGameRead::Damaged: break;
    }
    GameEngine.SlipSay(LoadErrorMessage);
    return false;
}
