#include "game/gem/GemLevelLoad.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "framework/KrTrace.h"
#include "game/base/GameLevel.h"
#include "game/base/LevelStateStore.h"
#include "game/base/QVStatus.h"
#include "game/base/QVstartMap.h"
#include "game/base/QvLevelMap.h"
#include "game/base/SaveNumber.h"
#include "game/base/Word.h"
#include "game/gem/GemInterpreter.h"
#include "game/gem/GemUpdate.h"

using G = GEM::Grammar;
using Letters = G::Letters;
using Characters = G::Characters;

namespace {

// Written for a level the table does not hold; matches no level.
const char NoLevelName[] = "<none>";

// Reads a store of the save game and drops it: "O", a level number and a
// text in apostrophes, again and again, up to "X".
bool SkipLevelStateStore(std::istream& in)
{
    for (;;) {
        char mark = 0;
        if (!(in >> mark)) return false;
        if (mark == 'X') return true;
        long long level = 0;
        Word text;
        text.Delimiter = '\'';
        if (!(in >> level >> text)) return false;
    }
}

// A name: a letter, then letters, digits, '.' and '_', up to the first other
// character, which stays in the stream.
bool ReadName(std::istream& in, std::string* name)
{
    using Traits = std::istream::traits_type;
    in >> std::ws;
    name->clear();
    int c = in.peek();
    if (c == Traits::eof() || !std::isalpha(c)) {
        in.setstate(std::ios::failbit);
        return false;
    }
    while (c != Traits::eof() && (std::isalnum(c) || c == '.' || c == '_')) {
        name->push_back(static_cast<char>(in.get()));
        c = in.peek();
    }
    return true;
}

}  // namespace

std::string GemLevelScriptName(const char* mapFileName)
{
    std::string name = mapFileName != nullptr ? mapFileName : "";
    std::size_t dot = name.find('.');
    if (dot == std::string::npos) return name + ".GEM";
    return name.substr(0, dot + 1) + "GEM";
}

// Level loading

bool GEM::Load_Level_By_Number(int level, int loadType)
{
    const char* mapFile = StartMap.GetStartupSceneMgr()->MapFileName(level);
    if (mapFile == nullptr) {
        krTrace("GEM: level %d is not in the level table; not loaded.\n", level);
        return false;
    }
    // A level that cannot be loaded (its map file does not open) is not:
    // the game stays in the level it plays, with one warning naming the
    // file. A file cut short is warned of and loads with what it holds.
    if (!QvLevelMap::CheckBeforeLoad(level)) return false;
    if (LevelLoads >= MaxNestedLevelLoads) {
        krTrace("GEM: level %d is loaded by the LOADING of %d levels in a row; not loaded.\n", level, LevelLoads);
        return false;
    }
    struct Nesting {
        int& loads;
        explicit Nesting(int& loads) : loads(loads) { ++loads; }
        ~Nesting() { --loads; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
    } nesting(LevelLoads);
    // The row may change while the level loads; the script's name is taken
    // first.
    std::string scriptName = GemLevelScriptName(mapFile);
    const GameServices& services = Services();
    bool continuing = loadType == LoadContinue;
    // A load made by a LOADING (the level's, or the new game's global one)
    // leaves the level whose LOADING runs unstored: that level is half
    // built, and its store holds it as the player left it.
    if (continuing && !LevelUnrestored && services.storeLevelState) services.storeLevelState();
    LevelUnrestored = true;
    if (!continuing) {
        Destroy();
        gameDeviceStore.Clear();
        if (services.clearCreatureStore) services.clearCreatureStore();
        if (services.resetGameObjects) services.resetGameObjects();
        AddEntriesFromFile(Global, "StartUp.GEM");
        // The shell's variables come with the global LOADING, which runs
        // script statements: the table is read again after it.
        if (services.initShellVariables) services.initShellVariables();
        if (Services().initPlayerVariables) Services().initPlayerVariables();
    } else {
        Remove_All_Text_Entries();
        Remove_All_Pictures();
        Remove_All_Range_Polls();
        Chat_Off();
        Force_Off_ObjectSelectionRorivire();
        ClearVariables(Local);
        CleanOutTraps(Local);
    }

    // From here until its LOADING has run and its store is put back, the
    // level is not as the player leaves it.
    LevelUnrestored = true;
    const std::uint64_t start = ++LevelStarts;
    // The game's current level from here on: the one write of it in a
    // level load; the scene manager and the world read it from here.
    GameLevel::Set(level);
    if (Services().startGameLevel) Services().startGameLevel(level);

    Status.Print("Loading GEM...");
    AddEntriesFromFile(Local, scriptName.c_str());
    if (BeforeLoading) {
        const GameServices::PutLevelStores put = std::move(BeforeLoading);
        BeforeLoading = nullptr;
        put();
    }
    Loading();
    // A load that the LOADING made has started its own level and put that
    // level's store back: this level is gone, and nothing is put back over
    // the one that replaced it.
    if (start == LevelStarts) {
        if (continuing && Services().restoreLevelState) Services().restoreLevelState();
        LevelUnrestored = false;
    }
    Status.ClearWindow();
    return true;
}

// The save game

std::ostream& GEM::SerializeTo(std::ostream& out)
{
    TransferVariablesToGEM();
    const int level = GameLevel::Current();
    const char* mapFile = StartMap.GetStartupSceneMgr()->MapFileName(level);
    std::string name = mapFile != nullptr ? std::string(mapFile) : std::string();
    name = name.substr(0, name.find('.'));
    // A name the reader could not take for the level's own.
    if (name.empty() || name.find_first_of(" \t\n\v\f\r") != std::string::npos) name = NoLevelName;
    out << name << ' ';
    SerializeVariablesTo(out);
    SerializeMiniSMPTTo(out);
    out << ' ';
    if (Services().writeLevelStores)
        Services().writeLevelStores(out);
    else
        out << "XX";
    TransferVariablesFromGEM();
    return out;
}

bool GEM::CanBeSaved() const { return RunningEvents == 0 && LevelLoads == 0; }

void GEM::SerializePicturesTo(std::ostream& out) const
{
    for (const LCell<PicturesDictionary::Entry*>* cell = ImagesSustaining.GetEntryList().GetHead(); cell != nullptr;
         cell = cell->GetCellTailwise()) {
        const XYCoord& at = *cell->GetItem()->identity;
        out << "O " << at.X << ' ' << at.Y << ' ' << Word(at.ImageFileName) << ' ';
    }
    out << 'X';
}

bool GEM::ReadSavedPictures(std::istream& in, SavedState* state)
{
    for (;;) {
        char mark = 0;
        if (!(in >> mark)) return false;
        if (mark == 'X') break;
        SavedState::Picture picture;
        Word name;
        if (mark != 'O' || !(in >> picture.X >> picture.Y) || !GemReadQuotedWord(in, &name)) {
            in.setstate(std::ios::failbit);
            return false;
        }
        picture.FileName = name.IsNull() ? "" : static_cast<const char*>(name);
        state->Pictures.push_back(std::move(picture));
    }
    state->HoldsPictures = true;
    return true;
}

GEM::SavedState::SavedState() = default;

GEM::SavedState::~SavedState() = default;

std::istream& GEM::SerializeFrom(std::istream& in)
{
    SavedState state;
    if (ReadSavedState(in, &state)) PutSavedState(state);
    return in;
}

bool GEM::ReadSavedState(std::istream& in, SavedState* state)
{
    if (!(in >> state->LevelName) || !SerializeVariablesFrom(in, state) || !SerializeMiniSMPTFrom(in, state))
        return false;
    if (Services().readLevelStores == nullptr) return SkipLevelStateStore(in) && SkipLevelStateStore(in);
    state->PutStores = Services().readLevelStores(in);
    if (state->PutStores) return true;
    in.setstate(std::ios::failbit);
    return false;
}

void GEM::PutSavedState(SavedState& state)
{
    TransferVariablesToGEM();
    Remove_All_Scheduled_Entries();
    int level = StartMap.GetStartupSceneMgr()->LevelNumberFromName(state.LevelName.c_str());
    // The level's LOADING sees the game as it was saved, as it does when a
    // script enters the level again: the saved global variables are put
    // over the new game's (a spawn or an object made once per game, under
    // a global, is not made a second time beside the one the save gives
    // back), and what the game puts back before it (the backpack).
    GameServices::PutLevelStores putBefore = std::move(state.PutBeforeLoading);
    state.PutBeforeLoading = nullptr;
    const VariableDictionary& savedGlobals = state.GlobalVariables;
    BeforeLoading = [this, &savedGlobals, putBefore = std::move(putBefore)] {
        CopyVariables(savedGlobals, Dictionary(Global));
        if (putBefore) putBefore();
    };
    if (level > 0) Load_Level_By_Number(level, LoadNew);
    if (BeforeLoading) {
        const GameServices::PutLevelStores put = std::move(BeforeLoading);
        BeforeLoading = nullptr;
        put();
    }
    // The saved variables replace what the level's LOADING traps set, the
    // saved entries those the traps scheduled and the saved pictures those
    // the traps showed.
    Dictionary(Local)->RemoveAllEntries();
    state.LocalVariables.MoveAllEntriesTo(*Dictionary(Local));
    Dictionary(Global)->RemoveAllEntries();
    state.GlobalVariables.MoveAllEntriesTo(*Dictionary(Global));
    // An entry past due was scheduled for the pass after the saved one, to
    // follow what that pass showed, and runs at the first pass after the
    // load. An older build's save holds no pictures: such an entry would
    // follow a screen it does not hold (the last screen, which "over" then
    // holds still until a key), and is dropped, so the game loaded plays on.
    Remove_All_Scheduled_Entries();
    for (std::unique_ptr<MiniSMPT>& entry : state.Scheduled)
        if (state.HoldsPictures || entry->FramesToCompletion >= 0) ScheduleList.AddAtHead(entry.release());
    state.Scheduled.clear();
    if (state.HoldsPictures) {
        Remove_All_Pictures();
        for (const SavedState::Picture& picture : state.Pictures)
            ShowPictureAt(picture.FileName.c_str(), picture.X, picture.Y);
        state.Pictures.clear();
    }
    if (state.PutStores) {
        GameServices::PutLevelStores put = std::move(state.PutStores);
        state.PutStores = nullptr;
        put();
    }
    TransferVariablesFromGEM();
}

void GEM::CopyVariables(const VariableDictionary& from, VariableDictionary* to)
{
    for (const LCell<VariableDictionary::Entry*>* cell = from.GetEntryList().GetHead(); cell != nullptr;
         cell = cell->GetCellTailwise()) {
        const Variable* value = cell->GetItem()->definition;
        Variable* copy = value->Type == Variable::Float_Variable
                             ? new Variable(value->Float)
                             : new Variable(value->Text != nullptr ? new Characters(*value->Text) : nullptr);
        to->AddEntry(new Letters(*cell->GetItem()->identity), copy);
    }
}

void GEM::SerializeVariablesTo(std::ostream& out)
{
    SerializeVariablesTo(out, Local);
    out << ' ';
    SerializeVariablesTo(out, Global);
    out << ' ';
}

void GEM::SerializeVariablesTo(std::ostream& out, Scope scope)
{
    const VariableDictionary* variables = Dictionary(scope);
    for (const LCell<VariableDictionary::Entry*>* cell = variables->GetEntryList().GetHead(); cell != nullptr;
         cell = cell->GetCellTailwise()) {
        const Letters* name = cell->GetItem()->identity;
        const Variable* value = cell->GetItem()->definition;
        out << "O " << (name->CharP != nullptr ? name->CharP : "") << ' ';
        if (value->Type == Variable::Float_Variable) {
            out << "# ";
            WriteSaveNumber(out, value->Float);
        } else {
            out << "W " << Word(value->Text != nullptr ? value->Text->CharP : nullptr);
        }
        out << ' ';
    }
    out << 'X';
}

bool GEM::SerializeVariablesFrom(std::istream& in, SavedState* state)
{
    return SerializeVariablesFrom(in, &state->LocalVariables) && SerializeVariablesFrom(in, &state->GlobalVariables);
}

bool GEM::SerializeVariablesFrom(std::istream& in, VariableDictionary* variables)
{
    for (;;) {
        char mark = 0;
        if (!(in >> mark)) return false;
        if (mark == 'X') return true;
        std::string name;
        char kind = 0;
        if (!ReadName(in, &name) || !(in >> kind)) return false;
        if (kind == '#') {
            float value = 0.0f;
            if (!ReadSaveNumber(in, &value)) return false;
            variables->AddEntry(new Letters(name.c_str()), new Variable(value));
        } else if (kind == 'W') {
            Word text;
            if (!GemReadQuotedWord(in, &text)) return false;
            auto* characters = text.IsNull() ? nullptr : new Characters(text);
            variables->AddEntry(new Letters(name.c_str()), new Variable(characters));
        } else {
            in.setstate(std::ios::failbit);
            return false;
        }
    }
}

void GEM::SerializeMiniSMPTTo(std::ostream& out)
{
    for (const LCell<MiniSMPT*>* cell = ScheduleList.GetHead(); cell != nullptr; cell = cell->GetCellTailwise()) {
        out << "O ";
        cell->GetItem()->SerializeTo(out);
        out << ' ';
    }
    out << 'X';
}

bool GEM::SerializeMiniSMPTFrom(std::istream& in, SavedState* state)
{
    for (;;) {
        char mark = 0;
        if (!(in >> mark)) return false;
        if (mark == 'X') return true;
        auto entry = std::make_unique<MiniSMPT>("", 0);
        if (!entry->SerializeFrom(in)) return false;
        state->Scheduled.push_back(std::move(entry));
    }
}
