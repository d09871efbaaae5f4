#include "game/shell/SaveGame.h"

#include <cstdio>
#include <istream>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>

#include "framework/KrRotation.h"
#include "framework/KrVector.h"
#include "game/creatures/FollowCam.h"
#include "game/gem/Gem.h"
#include "game/ui/QVBackpack.h"
#include "game/world/QVGameObjs.h"
#include "game/world/QVPortalRenderer.h"
#include "platform/CRuntime.h"

const Word SaveGameVersion("version1.3");

namespace {

const char SavedMessage[] = "Game Saved\n";
const char SaveErrorMessage[] = "Error Saving Game.\n";
const char LoadErrorMessage[] = "Error Loading Game.\n";
const char VersionMessage[] = "Invalid Save file version\n";

// The whole file as text (CR LF read as LF); false when it cannot be opened
// or read.
bool ReadWholeFile(const char* fileName, std::string* text)
{
    std::FILE* file = crt::fopen(fileName, "r");
    if (file == nullptr) return false;
    char buffer[4096];
    for (;;) {
        std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
        text->append(buffer, got);
        if (got < sizeof buffer) break;
    }
    bool read = std::ferror(file) == 0;
    std::fclose(file);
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
    Backpack.SerializeTo(out);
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
    out.precision(precision);
    return static_cast<bool>(out);
}

SaveGameRead ReadSaveGame(std::istream& in)
{
    // A version word cut short is not the version, even when its text is.
    Word version;
    if (!(in >> version) || version.IsNull() || version != SaveGameVersion) return SaveGameRead::WrongVersion;

    // Each piece stops at the end of the stream or at what it cannot read;
    // the pieces after a damaged one are left as they are.
    if (!GameEngine.SerializeFrom(in)) return SaveGameRead::Damaged;
    if (!Backpack.SerializeFrom(in) || !in) return SaveGameRead::Damaged;

    Word cell;
    if (!(in >> cell)) return SaveGameRead::Damaged;
    if (!cell.IsNull()) QVPortalRenderer::SetCurrentCell(cell);

    KrVector3 position;
    KrRotation orientation;
    if (!(in >> position >> orientation)) return SaveGameRead::Damaged;
    if (theHero != nullptr) theHero->SetWhere(position, orientation);

    if (!GameObjs.SerializeFrom(in)) return SaveGameRead::Damaged;
    return SaveGameRead::Loaded;
}

bool SaveGameToFile(const char* fileName)
{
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
    switch (ReadSaveGame(in)) {
    case SaveGameRead::Loaded: return true;
    case SaveGameRead::WrongVersion: GameEngine.SlipSay(VersionMessage); return false;
    case SaveGameRead::Damaged: break;
    }
    GameEngine.SlipSay(LoadErrorMessage);
    return false;
}
