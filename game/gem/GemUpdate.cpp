#include "game/gem/GemUpdate.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "framework/math/KrVector.h"
#include "game/base/PlayerPlace.h"
#include "game/base/QVStatus.h"
#include "game/base/QvText.h"
#include "game/base/Word.h"
#include "game/gem/GemInterpreter.h"
#include "game/gem/GemScriptFile.h"
#include "platform/CRuntime.h"

using G = GEM::Grammar;

// MiniSMPT

GEM::MiniSMPT::MiniSMPT(const char* text, std::int32_t frames)
    : FramesToCompletion(frames), EventCharacters(text != nullptr ? text : "")
{}

bool GEM::MiniSMPT::Tick()
{
    if (FramesToCompletion > INT32_MIN) --FramesToCompletion;
    return Done();
}

void GEM::MiniSMPT::SerializeTo(std::ostream& out) const
{
    out << FramesToCompletion << ' ' << Word(EventCharacters.CharP);
}

bool GemReadQuotedWord(std::istream& in, Word* word)
{
    in >> std::ws;
    const bool delimited = in.peek() == static_cast<unsigned char>(word->Delimiter);
    if (!(in >> *word)) return false;
    // A word is written bare only when it holds a quote; any other bare
    // word here is a damaged save.
    if (!delimited && (word->IsNull() || !Word::WritesBare(*word, word->Delimiter))) {
        in.setstate(std::ios::failbit);
        return false;
    }
    return true;
}

bool GEM::MiniSMPT::SerializeFrom(std::istream& in)
{
    long long frames = 0;
    if (!(in >> frames)) return false;
    if (frames < INT32_MIN || frames > INT32_MAX) {
        in.setstate(std::ios::failbit);
        return false;
    }
    Word text;
    if (!GemReadQuotedWord(in, &text)) return false;
    FramesToCompletion = static_cast<std::int32_t>(frames);
    delete[] EventCharacters.CharP;
    EventCharacters.CharP = nullptr;
    const char* chars = text.IsNull() ? "" : static_cast<const char*>(text);
    EventCharacters.CharP = new char[std::strlen(chars) + 1];
    std::strcpy(EventCharacters.CharP, chars);
    return true;
}

// Script texts

GEM::TextDataSTRUCT::IdentifiableText::~IdentifiableText() { delete Text; }

// The update

void GEM::Update(void* engine)
{
    if (engine == nullptr) return;
    GEM& gem = *static_cast<GEM*>(engine);
    // A chat panel that finishes by itself lets the suspended player go.
    const bool chatting = gem.RorivireShell != nullptr;
    gem.RetirePanel(&gem.RorivireShell);
    if (chatting && gem.RorivireShell == nullptr && Services().wakePlayer != nullptr) Services().wakePlayer();
    gem.RetirePanel(&gem.ObjectSelectionRorivire);
    gem.RunScheduledEntries();
    gem.CheckFiveSecond();
    gem.PollRanges();
    gem.KeepTextsOffTheStatusLine();
}

// A panel that reports itself finished is deleted. One that was closed
// while its own update ran (its choice closed it) is deleted now.
void GEM::RetirePanel(Rorivire** slot)
{
    Rorivire* panel = *slot;
    if (panel == nullptr || Services().panelUpdate == nullptr) return;
    UpdatingPanel = panel;
    bool finished = Services().panelUpdate(panel);
    UpdatingPanel = nullptr;
    if (!finished && *slot == panel) return;
    if (*slot == panel) *slot = nullptr;
    if (Services().panelDelete != nullptr) Services().panelDelete(panel);
}

void GEM::Force_Off_ObjectSelectionRorivire()
{
    Rorivire* panel = ObjectSelectionRorivire;
    if (panel == nullptr) return;
    ObjectSelectionRorivire = nullptr;
    // Deleted by the update once the panel's own update has returned.
    if (panel == UpdatingPanel) return;
    if (Services().panelDelete != nullptr) Services().panelDelete(panel);
}

// Each entry is ticked once per pass, from the oldest; a due entry is taken
// out of the list and raised. Entries that the traps append are ticked in
// the same walk but raised no earlier than the next pass, so that a trap
// which schedules its own event again without delay cannot hold the pass
// for ever. A trap that empties the list (a new game) ends the walk.
void GEM::RunScheduledEntries()
{
    std::size_t waiting = ScheduleList.GetSize();
    std::size_t visited = 0;
    LCell<MiniSMPT*>* before = nullptr;
    LCell<MiniSMPT*>* cell = ScheduleList.GetHead();
    while (cell != nullptr) {
        bool appended = visited++ >= waiting;
        if (!cell->GetItem()->Tick() || appended) {
            before = cell;
            cell = cell->GetCellTailwise();
            continue;
        }
        std::unique_ptr<MiniSMPT> due(cell->GetItem());
        ScheduleList.Remove(cell);
        unsigned resets = ScheduleResets;
        Scheduled(due->EventCharacters.CharP);
        if (resets != ScheduleResets) return;
        cell = before != nullptr ? before->GetCellTailwise() : ScheduleList.GetHead();
    }
}

void GEM::SlipSchedule(const char* text, int seconds)
{
    long long ticks = static_cast<long long>(seconds) * TicksPerSecond;
    if (ticks > INT32_MAX) ticks = INT32_MAX;
    if (ticks < INT32_MIN) ticks = INT32_MIN;
    ScheduleList.AddAtTail(new MiniSMPT(text, static_cast<std::int32_t>(ticks)));
}

void GEM::Remove_All_Scheduled_Entries()
{
    ++ScheduleResets;
    LCell<MiniSMPT*>* cell = ScheduleList.GetHead();
    while (cell != nullptr) {
        delete cell->GetItem();
        cell = ScheduleList.Remove(cell);
    }
}

void GEM::CheckFiveSecond()
{
    const long long now = crt::time();
    if (now % 5 != 0) {
        CalledFiveSecondThisSecond = false;
        return;
    }
    if (CalledFiveSecondThisSecond) return;
    CalledFiveSecondThisSecond = true;
    Five_Second();
}

// Every poll against every game object of its name. The lists are walked by
// position, so that traps which add or remove entries or objects leave the
// walk on solid ground; a trap that loads a level ends the pass.
void GEM::PollRanges()
{
    const GameServices& services = Services();
    if (services.gameObjectAt == nullptr) return;
    KrVector3 player{0.0f, 0.0f, 0.0f};
    if (!PlayerPlace::Get(player)) return;
    for (std::size_t index = 0;; ++index) {
        LCell<RangePollEntry*>* cell = RangePollList.GetHead();
        for (std::size_t i = 0; i < index && cell != nullptr; ++i)
            cell = cell->GetCellTailwise();
        if (cell == nullptr) return;
        for (int object = 0;; ++object) {
            const char* name = nullptr;
            KrVector3 position{0.0f, 0.0f, 0.0f};
            if (!services.gameObjectAt(object, &name, &position)) break;
            RangePollEntry* entry = cell->GetItem();
            if (name == nullptr || entry->ObjectName.CharP == nullptr ||
                std::strcmp(name, entry->ObjectName.CharP) != 0)
                continue;
            KrVector3 difference{player.x - position.x, player.y - position.y, player.z - position.z};
            float distance = difference.approxLength();
            // Copies: the trap may free the entry.
            std::string objectName = entry->ObjectName.CharP;
            float range = entry->Range;
            const unsigned resets = RangePollResets;
            if (distance >= range) {
                if (!entry->Inside) continue;
                if (Exit_Range(objectName.c_str(), range) == NewLevelLoaded) return;
            } else {
                if (entry->Inside) continue;
                if (Enter_Range(objectName.c_str(), range) == NewLevelLoaded) return;
            }
            // The trap may have removed the polls, the entry with them (a
            // new address may hold another): the walk ends then.
            if (RangePollResets != resets) return;
            entry->Inside = distance < range;
        }
    }
}

// Script texts

void GEM::SlipSay(const char* text) { Say(text); }

void GEM::Remove_All_Text_Entries()
{
    LCell<TextDataSTRUCT::IdentifiableText*>* cell = TextData.Text.GetHead();
    while (cell != nullptr) {
        delete cell->GetItem();
        cell = TextData.Text.Remove(cell);
    }
}

// The newest text with that identifier.
void GEM::RemoveText(char identifier)
{
    for (LCell<TextDataSTRUCT::IdentifiableText*>* cell = TextData.Text.GetHead(); cell != nullptr;
         cell = cell->GetCellTailwise()) {
        if (cell->GetItem()->Identifier != identifier) continue;
        delete cell->GetItem();
        TextData.Text.Remove(cell);
        return;
    }
}

namespace {

using LiveTexts = LList<GEM::TextDataSTRUCT::IdentifiableText*>;

// The band of a line of that height starting at y, moved below every live
// text it overlaps but the one given (and below any it then overlaps,
// whatever the list order), and, when asked, below the status line's rows
// while the line shows a message; its top.
float BelowLiveTexts(const LiveTexts& texts, const QvText* self, float y, float height, bool offStatus)
{
    float statusTop = 0.0f;
    float statusBottom = 0.0f;
    const bool status = offStatus && Status.ShownRows(&statusTop, &statusBottom);
    const auto overlaps = [&y, height](float top, float bottom) { return y + height >= top && y <= bottom; };
    for (bool moved = true; moved;) {
        moved = false;
        if (status && overlaps(statusTop, statusBottom)) {
            y = statusBottom + 0.000001f;
            moved = true;
        }
        for (const LCell<GEM::TextDataSTRUCT::IdentifiableText*>* cell = texts.GetHead(); cell != nullptr;
             cell = cell->GetCellTailwise()) {
            const QvText* other = cell->GetItem()->Text;
            if (other == self || !overlaps(other->GetY(), other->GetBottom())) continue;
            y = other->GetBottom() + 0.000001f;
            moved = true;
        }
    }
    return y;
}

// The top of a line of that height (self, or a new one when null): below
// the texts (and the status line) it would overlap from where it would start,
// else from where TEXTPOS put the texts, else from the band's top; the
// first of these that keeps it within the band. With the band full the
// oldest other line goes until it finds its place; a line taller than the
// band goes to its top.
float PlaceLine(GEM::TextDataSTRUCT& data, const QvText* self, float start, float height, float bandTop,
                float bandBottom, bool offStatus)
{
    const auto fits = [bandTop, bandBottom, height](float y) { return y >= bandTop && y + height <= bandBottom; };
    for (;;) {
        for (const float from : {start, data.TopY, bandTop})
            if (const float y = BelowLiveTexts(data.Text, self, from, height, offStatus); fits(y)) return y;
        LCell<GEM::TextDataSTRUCT::IdentifiableText*>* oldest = data.Text.GetTail();
        if (oldest != nullptr && oldest->GetItem()->Text == self) oldest = oldest->GetCellHeadwise();
        if (oldest == nullptr) return std::max(bandTop, std::min(data.TopY, bandBottom - height));
        delete oldest->GetItem();
        data.Text.Remove(oldest);
    }
}

// The identifier after this one (see TextDataSTRUCT::NextChar).
char NextTextIdentifier(char identifier)
{
    unsigned char next = static_cast<unsigned char>(identifier);
    do
        next = next == 255 ? 1 : static_cast<unsigned char>(next + 1);
    while (next == '"' || next == '\n' || next == '\r');
    return static_cast<char>(next);
}

// Whether the text is still one of the live ones.
bool Holds(const LiveTexts& texts, const QvText* text)
{
    for (const LCell<GEM::TextDataSTRUCT::IdentifiableText*>* cell = texts.GetHead(); cell != nullptr;
         cell = cell->GetCellTailwise())
        if (cell->GetItem()->Text == text) return true;
    return false;
}

// A colour channel as the text item takes it: the script's number may lie
// outside 0 to 255.
std::uint32_t Channel(int value) { return static_cast<std::uint32_t>(value < 0 ? 0 : value > 255 ? 255 : value); }

}  // namespace

// Line by line; each new line goes below every text it would overlap and
// is taken off by a scheduled entry after the text time. Texts keep to the
// band between the panels at the screen's top and bottom edges (the
// status bars, the purse): a line that would leave it below starts again
// where TEXTPOS put the texts, and failing that at the band's top; with
// the band full of texts the oldest line goes until the new one finds its
// place, so no text is drawn over a panel or where it is never seen.
// While the status line shows a message in the game's frames its rows are
// left out of the band as well: a line goes below it as below another
// text. A level's load shows its progress there in frames of its own,
// without the texts, and its texts ignore it.
GEM::ExecutionSummary GEM::Say(const char* Lines)
{
    float bandTop = 0.0f;
    float bandBottom = 1.0f;
    if (Services().textBand != nullptr) Services().textBand(&bandTop, &bandBottom);
    if (Lines == nullptr) return Complete;
    if (RorivireShell != nullptr) {
        if (Services().panelAddText != nullptr) Services().panelAddText(RorivireShell, Lines);
        return Complete;
    }
    const char* line = Lines;
    while (*line != '\0') {
        const char* end = std::strchr(line, '\n');
        std::string text = end != nullptr ? std::string(line, end) : std::string(line);
        auto item = std::make_unique<QvText>();
        item->SetText(text.c_str());
        item->SetColor(Channel(TextData.NextR), Channel(TextData.NextG), Channel(TextData.NextB));
        item->Show(true);
        item->SetMarquee(false);
        const float y =
            PlaceLine(TextData, nullptr, TextData.NextY, item->GetHeight(), bandTop, bandBottom, LevelLoads == 0);
        item->SetPosition(TextData.NextX, y);
        TextData.NextY = item->GetBottom() + 0.000001f;
        char identifier = TextData.NextChar;
        TextData.Text.AddAtHead(new TextDataSTRUCT::IdentifiableText(identifier, item.release()));
        const char removal[] = {'W', 'I', 'L', 'D', 'D', 'E', 'S', 'T', 'T', 'E', 'X', 'T', identifier, '\0'};
        SlipSchedule(removal, TruncateToInt(TextData.NextDur));
        TextData.NextChar = NextTextIdentifier(identifier);
        if (end == nullptr) break;
        line = end + 1;
    }
    return Complete;
}

// A line placed before the status line came to show a message (a trap of
// this pass or anything since the last may have printed one) moves off the
// status line's rows to where a new line would go, the oldest first.
void GEM::KeepTextsOffTheStatusLine()
{
    float statusTop = 0.0f;
    float statusBottom = 0.0f;
    if (LevelLoads != 0 || !Status.ShownRows(&statusTop, &statusBottom)) return;
    std::vector<QvText*> covered;
    for (LCell<TextDataSTRUCT::IdentifiableText*>* cell = TextData.Text.GetTail(); cell != nullptr;
         cell = cell->GetCellHeadwise()) {
        QvText* text = cell->GetItem()->Text;
        if (text->GetBottom() >= statusTop && text->GetY() <= statusBottom) covered.push_back(text);
    }
    if (covered.empty()) return;
    float bandTop = 0.0f;
    float bandBottom = 1.0f;
    if (Services().textBand != nullptr) Services().textBand(&bandTop, &bandBottom);
    // Placing one line may take the oldest others off.
    for (QvText* text : covered)
        if (Holds(TextData.Text, text))
            text->SetPosition(text->GetX(),
                              PlaceLine(TextData, text, text->GetY(), text->GetHeight(), bandTop, bandBottom, true));
}

// The settings of the next texts; colours are kept as given, unclamped.
GEM::ExecutionSummary GEM::Text_Color(Grammar::Number* Red, Grammar::Number* Green, Grammar::Number* Blue)
{
    TextData.NextR = TruncateToInt(CollapseNumber(Red));
    TextData.NextG = TruncateToInt(CollapseNumber(Green));
    TextData.NextB = TruncateToInt(CollapseNumber(Blue));
    return Complete;
}

GEM::ExecutionSummary GEM::Text_Position(Grammar::Number* X, Grammar::Number* Y)
{
    const float x = CollapseNumber(X);
    const float y = CollapseNumber(Y);
    if (!Finite("TEXTPOS", {x, y})) return Complete;
    TextData.NextX = x;
    TextData.NextY = TextData.TopY = y;
    return Complete;
}

GEM::ExecutionSummary GEM::Text_Time(Grammar::Number* Time)
{
    const float seconds = CollapseNumber(Time);
    if (!Finite("TEXTTIME", {seconds})) return Complete;
    TextData.NextDur = seconds;
    return Complete;
}

// The object-selection panel

void GEM::ObjectSelected(char letter)
{
    std::string name;
    if (Services().itemNameForOption != nullptr)
        name = Services().itemNameForOption(letter);
    else if (letter == 'z')
        name = "<none>";
    SetVariable(Local, "OBJECTPICKED", name.c_str());
    const std::uint64_t opened = ObjectSelectionPanelsOpened;
    Object_Picked();
    // A panel opened since (by the LOADING of a level the trap loaded) is
    // not the one chosen in, and stays open.
    if (ObjectSelectionPanelsOpened == opened) Force_Off_ObjectSelectionRorivire();
}
