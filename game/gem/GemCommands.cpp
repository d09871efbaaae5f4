#include "game/gem/GemCommands.h"

#include <cstring>
#include <initializer_list>
#include <memory>
#include <variant>

using G = GEM::Grammar;
using Command = G::Command;

namespace {

// One argument slot of a command node.
using Field = std::variant<G::Letters**, G::Number**, G::String**, Command::Loop_Type**>;

void ReleaseFields(std::initializer_list<Field> fields)
{
    for (const Field& field : fields)
        std::visit(
            [](auto slot) {
                delete *slot;
                *slot = nullptr;
            },
            field);
}

template <class Node>
bool ParseInto(Node** slot, const char** cursor)
{
    auto node = std::make_unique<Node>();
    if (!node->Parse(cursor)) return false;
    *slot = node.release();
    return true;
}

// The keyword, then white space and an argument for every field in order.
// On failure every argument read so far is deleted and the cursor stays.
bool ParseCommand(const char* keyword, const char** cursor, std::initializer_list<Field> fields)
{
    ReleaseFields(fields);
    const char* p = *cursor;
    if (!G::ParseOut(keyword, &p)) return false;
    for (const Field& field : fields) {
        bool ok = G::WS::Parse(&p) && std::visit([&p](auto slot) { return ParseInto(slot, &p); }, field);
        if (!ok) {
            ReleaseFields(fields);
            return false;
        }
    }
    *cursor = p;
    return true;
}

template <class Node>
void* Attempt(const char** cursor)
{
    auto node = std::make_unique<Node>();
    if (!node->Parse(cursor)) return nullptr;
    return node.release();
}

struct Trial {
    Command::Command_Type type;
    void* (*parse)(const char** cursor);
};

// Alphabetical by class name: the table's order but for CHATOFF before
// CHATON and MAKEFOGPULSE before MAKETEXTUREPULSE.
const Trial Trials[] = {
    {Command::Add_Inventory_Command, &Attempt<Command::Add_Inventory>},
    {Command::Allow_Pickup_Command, &Attempt<Command::Allow_Pickup>},
    {Command::Beast_Command, &Attempt<Command::Beast>},
    {Command::CD_Music_Command, &Attempt<Command::CD_Music>},
    {Command::Change_Flow_Field_Command, &Attempt<Command::Change_Flow_Field>},
    {Command::Change_Texture_Command, &Attempt<Command::Change_Texture>},
    {Command::Chat_Off_Command, &Attempt<Command::Chat_Off>},
    {Command::Chat_On_Command, &Attempt<Command::Chat_On>},
    {Command::Check_Inventory_Command, &Attempt<Command::Check_Inventory>},
    {Command::Clear_Chat_Command, &Attempt<Command::Clear_Chat>},
    {Command::Create_Coordinate_Command, &Attempt<Command::Create_Coordinate>},
    {Command::Create_Flow_Field_Command, &Attempt<Command::Create_Flow_Field>},
    {Command::Create_Object_Command, &Attempt<Command::Create_Object>},
    {Command::Create_Particle_System_Command, &Attempt<Command::Create_Particle_System>},
    {Command::Define_Command, &Attempt<Command::Define>},
    {Command::Destroy_Flow_Field_Command, &Attempt<Command::Destroy_Flow_Field>},
    {Command::Destroy_Object_Command, &Attempt<Command::Destroy_Object>},
    {Command::Destroy_Particle_System_Command, &Attempt<Command::Destroy_Particle_System>},
    {Command::Get_Key_Stroke_Command, &Attempt<Command::Get_Key_Stroke>},
    {Command::Get_Proximity_To_Command, &Attempt<Command::Get_Proximity_To>},
    {Command::Gravity_Level_Command, &Attempt<Command::Gravity_Level>},
    {Command::Is_Anim_Playing_Command, &Attempt<Command::Is_Anim_Playing>},
    {Command::Jump_To_Coordinate_Command, &Attempt<Command::Jump_To_Coordinate>},
    {Command::Jump_To_Frame_Command, &Attempt<Command::Jump_To_Frame>},
    {Command::Load_Level_Command, &Attempt<Command::Load_Level>},
    {Command::Make_Fog_Pulse_Command, &Attempt<Command::Make_Fog_Pulse>},
    {Command::Make_Texture_Pulse_Command, &Attempt<Command::Make_Texture_Pulse>},
    {Command::Open_Web_Command, &Attempt<Command::Open_Web>},
    {Command::Other_Command, &Attempt<Command::Other>},
    {Command::Pause_Beast_Command, &Attempt<Command::Pause_Beast>},
    {Command::Pause_Game_Command, &Attempt<Command::Pause_Game>},
    {Command::Pause_On_Frame_Command, &Attempt<Command::Pause_On_Frame>},
    {Command::Pause_Sound_Command, &Attempt<Command::Pause_Sound>},
    {Command::Pick_Object_Command, &Attempt<Command::Pick_Object>},
    {Command::Play_2D_Sound_Command, &Attempt<Command::Play_2D_Sound>},
    {Command::Play_3D_Sound_Command, &Attempt<Command::Play_3D_Sound>},
    {Command::Play_Animation_Command, &Attempt<Command::Play_Animation>},
    {Command::Play_Sound_Command, &Attempt<Command::Play_Sound>},
    {Command::Play_Video_Command, &Attempt<Command::Play_Video>},
    {Command::Play_Vta_Command, &Attempt<Command::Play_Vta>},
    {Command::Quit_Game_Command, &Attempt<Command::Quit_Game>},
    {Command::Remove_Inventory_Command, &Attempt<Command::Remove_Inventory>},
    {Command::Remove_Picture_Command, &Attempt<Command::Remove_Picture>},
    {Command::Resume_Beast_Command, &Attempt<Command::Resume_Beast>},
    {Command::Resume_Game_Command, &Attempt<Command::Resume_Game>},
    {Command::Resume_Sound_Command, &Attempt<Command::Resume_Sound>},
    {Command::Say_Command, &Attempt<Command::Say>},
    {Command::Schedule_Command, &Attempt<Command::Schedule>},
    {Command::Set_Beast_Data_Command, &Attempt<Command::Set_Beast_Data>},
    {Command::Set_Orientation_Command, &Attempt<Command::Set_Orientation>},
    {Command::Set_Path_Command, &Attempt<Command::Set_Path>},
    {Command::Show_Animation_Command, &Attempt<Command::Show_Animation>},
    {Command::Show_Picture_Command, &Attempt<Command::Show_Picture>},
    {Command::Show_Vta_Command, &Attempt<Command::Show_Vta>},
    {Command::Sound_Off_Command, &Attempt<Command::Sound_Off>},
    {Command::Stop_Animation_Command, &Attempt<Command::Stop_Animation>},
    {Command::Temporary_Define_Command, &Attempt<Command::Temporary_Define>},
    {Command::Text_Color_Command, &Attempt<Command::Text_Color>},
    {Command::Text_Position_Command, &Attempt<Command::Text_Position>},
    {Command::Text_Time_Command, &Attempt<Command::Text_Time>},
    {Command::Turn_Flare_On_Off_Command, &Attempt<Command::Turn_Flare_On_Off>},
    {Command::Undefine_Command, &Attempt<Command::Undefine>},
    {Command::Vta_Jump_To_Frame_Command, &Attempt<Command::Vta_Jump_To_Frame>},
    {Command::Wait_Command, &Attempt<Command::Wait>},
};

}  // namespace

// Command

Command::~Command() { Clear(); }

void Command::Clear()
{
    switch (Type) {
    case Add_Inventory_Command: delete static_cast<Add_Inventory*>(Untyped); break;
    case Allow_Pickup_Command: delete static_cast<Allow_Pickup*>(Untyped); break;
    case Beast_Command: delete static_cast<Beast*>(Untyped); break;
    case CD_Music_Command: delete static_cast<CD_Music*>(Untyped); break;
    case Change_Flow_Field_Command: delete static_cast<Change_Flow_Field*>(Untyped); break;
    case Change_Texture_Command: delete static_cast<Change_Texture*>(Untyped); break;
    case Chat_On_Command: delete static_cast<Chat_On*>(Untyped); break;
    case Chat_Off_Command: delete static_cast<Chat_Off*>(Untyped); break;
    case Check_Inventory_Command: delete static_cast<Check_Inventory*>(Untyped); break;
    case Clear_Chat_Command: delete static_cast<Clear_Chat*>(Untyped); break;
    case Create_Coordinate_Command: delete static_cast<Create_Coordinate*>(Untyped); break;
    case Create_Flow_Field_Command: delete static_cast<Create_Flow_Field*>(Untyped); break;
    case Create_Object_Command: delete static_cast<Create_Object*>(Untyped); break;
    case Create_Particle_System_Command: delete static_cast<Create_Particle_System*>(Untyped); break;
    case Define_Command: delete static_cast<Define*>(Untyped); break;
    case Destroy_Flow_Field_Command: delete static_cast<Destroy_Flow_Field*>(Untyped); break;
    case Destroy_Object_Command: delete static_cast<Destroy_Object*>(Untyped); break;
    case Destroy_Particle_System_Command: delete static_cast<Destroy_Particle_System*>(Untyped); break;
    case Get_Key_Stroke_Command: delete static_cast<Get_Key_Stroke*>(Untyped); break;
    case Get_Proximity_To_Command: delete static_cast<Get_Proximity_To*>(Untyped); break;
    case Gravity_Level_Command: delete static_cast<Gravity_Level*>(Untyped); break;
    case Is_Anim_Playing_Command: delete static_cast<Is_Anim_Playing*>(Untyped); break;
    case Jump_To_Coordinate_Command: delete static_cast<Jump_To_Coordinate*>(Untyped); break;
    case Jump_To_Frame_Command: delete static_cast<Jump_To_Frame*>(Untyped); break;
    case Load_Level_Command: delete static_cast<Load_Level*>(Untyped); break;
    case Make_Texture_Pulse_Command: delete static_cast<Make_Texture_Pulse*>(Untyped); break;
    case Make_Fog_Pulse_Command: delete static_cast<Make_Fog_Pulse*>(Untyped); break;
    case Open_Web_Command: delete static_cast<Open_Web*>(Untyped); break;
    case Other_Command: delete static_cast<Other*>(Untyped); break;
    case Pause_Beast_Command: delete static_cast<Pause_Beast*>(Untyped); break;
    case Pause_Game_Command: delete static_cast<Pause_Game*>(Untyped); break;
    case Pause_On_Frame_Command: delete static_cast<Pause_On_Frame*>(Untyped); break;
    case Pause_Sound_Command: delete static_cast<Pause_Sound*>(Untyped); break;
    case Pick_Object_Command: delete static_cast<Pick_Object*>(Untyped); break;
    case Play_2D_Sound_Command: delete static_cast<Play_2D_Sound*>(Untyped); break;
    case Play_3D_Sound_Command: delete static_cast<Play_3D_Sound*>(Untyped); break;
    case Play_Animation_Command: delete static_cast<Play_Animation*>(Untyped); break;
    case Play_Sound_Command: delete static_cast<Play_Sound*>(Untyped); break;
    case Play_Video_Command: delete static_cast<Play_Video*>(Untyped); break;
    case Play_Vta_Command: delete static_cast<Play_Vta*>(Untyped); break;
    case Quit_Game_Command: delete static_cast<Quit_Game*>(Untyped); break;
    case Remove_Inventory_Command: delete static_cast<Remove_Inventory*>(Untyped); break;
    case Remove_Picture_Command: delete static_cast<Remove_Picture*>(Untyped); break;
    case Resume_Beast_Command: delete static_cast<Resume_Beast*>(Untyped); break;
    case Resume_Game_Command: delete static_cast<Resume_Game*>(Untyped); break;
    case Resume_Sound_Command: delete static_cast<Resume_Sound*>(Untyped); break;
    case Say_Command: delete static_cast<Say*>(Untyped); break;
    case Schedule_Command: delete static_cast<Schedule*>(Untyped); break;
    case Set_Beast_Data_Command: delete static_cast<Set_Beast_Data*>(Untyped); break;
    case Set_Orientation_Command: delete static_cast<Set_Orientation*>(Untyped); break;
    case Set_Path_Command: delete static_cast<Set_Path*>(Untyped); break;
    case Show_Animation_Command: delete static_cast<Show_Animation*>(Untyped); break;
    case Show_Picture_Command: delete static_cast<Show_Picture*>(Untyped); break;
    case Show_Vta_Command: delete static_cast<Show_Vta*>(Untyped); break;
    case Sound_Off_Command: delete static_cast<Sound_Off*>(Untyped); break;
    case Stop_Animation_Command: delete static_cast<Stop_Animation*>(Untyped); break;
    case Temporary_Define_Command: delete static_cast<Temporary_Define*>(Untyped); break;
    case Text_Color_Command: delete static_cast<Text_Color*>(Untyped); break;
    case Text_Position_Command: delete static_cast<Text_Position*>(Untyped); break;
    case Text_Time_Command: delete static_cast<Text_Time*>(Untyped); break;
    case Turn_Flare_On_Off_Command: delete static_cast<Turn_Flare_On_Off*>(Untyped); break;
    case Undefine_Command: delete static_cast<Undefine*>(Untyped); break;
    case Vta_Jump_To_Frame_Command: delete static_cast<Vta_Jump_To_Frame*>(Untyped); break;
    case Wait_Command: delete static_cast<Wait*>(Untyped); break;
    }
    Untyped = nullptr;
}

bool Command::Parse(const char** cursor)
{
    Clear();
    for (const Trial& trial : Trials) {
        if (void* node = trial.parse(cursor)) {
            Type = trial.type;
            Untyped = node;
            return true;
        }
    }
    return false;
}

// Loop_Type

bool Command::Loop_Type::Parse(const char** cursor)
{
    static const struct {
        const char* keyword;
        Loop_Types type;
    } Keywords[] = {
        {"LOOP", Loop},          {"PLAY", Play},         {"PINGPONGONCE", Ping_Pong_Once},
        {"PINGPONG", Ping_Pong}, {"PING", Ping},         {"PONG", Pong},
        {"PAUSE", Pause},        {"RESUME", Resume},     {"STOP", Stop},
        {"FORWARD", Forward},    {"BACKWARD", Backward},
    };
    for (const auto& keyword : Keywords) {
        if (ParseOut(keyword.keyword, cursor)) {
            Type = keyword.type;
            return true;
        }
    }
    return false;
}

// Define and Temporary_Define

Command::Define::~Define() { Clear(); }

void Command::Define::Clear()
{
    delete VariableName;
    VariableName = nullptr;
    switch (Type) {
    case Letters_Define: delete GetLetters(); break;
    case Number_Define: delete GetNumber(); break;
    case String_Define: delete GetString(); break;
    }
    Type = Letters_Define;
    Untyped = nullptr;
}

bool Command::Define::Parse(const char** cursor) { return ParseDefinition("DEFINE", cursor); }

bool Command::Temporary_Define::Parse(const char** cursor) { return ParseDefinition("TEMPDEFINE", cursor); }

bool Command::Define::ParseDefinition(const char* keyword, const char** cursor)
{
    Clear();
    const char* p = *cursor;
    auto name = std::make_unique<G::Letters>();
    if (!ParseOut(keyword, &p) || !G::WS::Parse(&p) || !name->Parse(&p) || !G::WS::Parse(&p)) return false;
    const char* value = p;

    // A bare name copies that variable, unless an operator follows it (after
    // optional white space, which includes comments): then it starts a
    // number. The cursor stays directly after the name.
    auto other = std::make_unique<G::Letters>();
    if (other->Parse(&p)) {
        const char* afterName = p;
        G::WS::Parse(&p);
        G::Op op;
        if (!op.Parse(&p)) {
            Type = Letters_Define;
            VariableName = name.release();
            Untyped = other.release();
            *cursor = afterName;
            return true;
        }
    }

    p = value;
    auto number = std::make_unique<G::Number>();
    if (number->Parse(&p)) {
        Type = Number_Define;
        VariableName = name.release();
        Untyped = number.release();
        *cursor = p;
        return true;
    }

    p = value;
    auto text = std::make_unique<G::String>();
    if (text->Parse(&p)) {
        Type = String_Define;
        VariableName = name.release();
        Untyped = text.release();
        *cursor = p;
        return true;
    }
    return false;
}

// Say

Command::Say::~Say() { delete[] Lines; }

bool Command::Say::Parse(const char** cursor)
{
    delete[] Lines;
    Lines = nullptr;

    const char* p = *cursor;
    if (!ParseOut("SAY", &p) || !G::WS::Parse(&p) || !G::Begin_Block::Parse(&p)) return false;

    // Whatever stands on the BEGIN line is ignored. A script that ends on
    // that line has no text and no END.
    while (*p != '\n') {
        if (*p == '\0') return false;
        ++p;
    }
    const char* first = ++p;

    // The first E, N, D in a row, even inside a word. After an E (or EN)
    // that is not continued, the scan resumes after the character that
    // broke the run. It stops at the end of the text.
    const char* d = nullptr;
    for (const char* s = first; *s != '\0' && d == nullptr;) {
        if (*s != 'E') {
            ++s;
        } else if (s[1] != 'N') {
            s += s[1] == '\0' ? 1 : 2;
        } else if (s[2] != 'D') {
            s += s[2] == '\0' ? 2 : 3;
        } else {
            d = s + 2;
        }
    }
    if (d == nullptr) return false;

    // The text ends with the LF before that line; the BEGIN line's own LF
    // stops the walk at the latest, giving no text.
    const char* lineEnd = d;
    while (*lineEnd != '\n')
        --lineEnd;
    const char* endOfText = lineEnd + 1;

    const char* q = lineEnd;
    if (!G::WS::Parse(&q) || !G::End_Block::Parse(&q)) return false;

    std::size_t length = static_cast<std::size_t>(endOfText - first);
    Lines = new char[length + 1];
    std::memcpy(Lines, first, length);
    Lines[length] = '\0';
    *cursor = q;
    return true;
}

// The other commands: keyword and arguments.

G::Command::Add_Inventory::~Add_Inventory() { ReleaseFields({&ObjectName}); }

bool G::Command::Add_Inventory::Parse(const char** cursor)
{
    return ParseCommand("ADDINVENTORY", cursor, {&ObjectName});
}

G::Command::Allow_Pickup::~Allow_Pickup() { ReleaseFields({&ObjectName, &BoolNum}); }

bool G::Command::Allow_Pickup::Parse(const char** cursor)
{
    return ParseCommand("ALLOWPICKUP", cursor, {&ObjectName, &BoolNum});
}

G::Command::Beast::~Beast()
{
    ReleaseFields({&BeastKind, &BeastName, &XPos, &YPos, &ZPos, &AnimFile, &ModelFile, &PathName, &Style});
}

bool G::Command::Beast::Parse(const char** cursor)
{
    return ParseCommand("BEAST", cursor,
                        {&BeastKind, &BeastName, &XPos, &YPos, &ZPos, &AnimFile, &ModelFile, &PathName, &Style});
}

G::Command::CD_Music::~CD_Music() { ReleaseFields({&LoopType, &TrackNum}); }

bool G::Command::CD_Music::Parse(const char** cursor)
{
    return ParseCommand("CDMUSIC", cursor, {&LoopType, &TrackNum});
}

G::Command::Change_Flow_Field::~Change_Flow_Field() { ReleaseFields({&FlowFieldName, &Variable, &Amount}); }

bool G::Command::Change_Flow_Field::Parse(const char** cursor)
{
    return ParseCommand("CHANGEFLOWFIELD", cursor, {&FlowFieldName, &Variable, &Amount});
}

G::Command::Change_Texture::~Change_Texture() { ReleaseFields({&MaterialName, &TextureName}); }

bool G::Command::Change_Texture::Parse(const char** cursor)
{
    return ParseCommand("CHANGETEXTURE", cursor, {&MaterialName, &TextureName});
}

G::Command::Chat_On::~Chat_On() { ReleaseFields({&X1, &Y1, &X2, &Y2}); }

bool G::Command::Chat_On::Parse(const char** cursor) { return ParseCommand("CHATON", cursor, {&X1, &Y1, &X2, &Y2}); }

bool G::Command::Chat_Off::Parse(const char** cursor) { return ParseOut("CHATOFF", cursor); }

G::Command::Check_Inventory::~Check_Inventory() { ReleaseFields({&ObjectName}); }

bool G::Command::Check_Inventory::Parse(const char** cursor)
{
    return ParseCommand("CHECKINVENTORY", cursor, {&ObjectName});
}

bool G::Command::Clear_Chat::Parse(const char** cursor) { return ParseOut("CLEARCHAT", cursor); }

G::Command::Create_Coordinate::~Create_Coordinate()
{
    ReleaseFields({&CoordName, &LocationX, &LocationY, &LocationZ, &CellName});
}

bool G::Command::Create_Coordinate::Parse(const char** cursor)
{
    return ParseCommand("CREATECOORD", cursor, {&CoordName, &LocationX, &LocationY, &LocationZ, &CellName});
}

G::Command::Create_Flow_Field::~Create_Flow_Field()
{
    ReleaseFields({&FlowFieldName, &Position, &Direction, &Strength, &Size, &Length});
}

bool G::Command::Create_Flow_Field::Parse(const char** cursor)
{
    return ParseCommand("CREATEFLOWFIELD", cursor, {&FlowFieldName, &Position, &Direction, &Strength, &Size, &Length});
}

G::Command::Create_Object::~Create_Object() { ReleaseFields({&ObjectName, &LocationX, &LocationY, &LocationZ}); }

bool G::Command::Create_Object::Parse(const char** cursor)
{
    return ParseCommand("CREATEOBJ", cursor, {&ObjectName, &LocationX, &LocationY, &LocationZ});
}

G::Command::Create_Particle_System::~Create_Particle_System()
{
    ReleaseFields({&FileName, &Coord, &ID, &GeometryName});
}

bool G::Command::Create_Particle_System::Parse(const char** cursor)
{
    return ParseCommand("CREATEPARTICLESYS", cursor, {&FileName, &Coord, &ID, &GeometryName});
}

G::Command::Destroy_Flow_Field::~Destroy_Flow_Field() { ReleaseFields({&FlowFieldName}); }

bool G::Command::Destroy_Flow_Field::Parse(const char** cursor)
{
    return ParseCommand("DESTROYFLOWFIELD", cursor, {&FlowFieldName});
}

G::Command::Destroy_Object::~Destroy_Object() { ReleaseFields({&ObjectName}); }

bool G::Command::Destroy_Object::Parse(const char** cursor)
{
    return ParseCommand("DESTROYOBJ", cursor, {&ObjectName});
}

G::Command::Destroy_Particle_System::~Destroy_Particle_System() { ReleaseFields({&ID}); }

bool G::Command::Destroy_Particle_System::Parse(const char** cursor)
{
    return ParseCommand("DESTROYPARTICLESYS", cursor, {&ID});
}

bool G::Command::Get_Key_Stroke::Parse(const char** cursor) { return ParseOut("GETKEYSTROKE", cursor); }

G::Command::Get_Proximity_To::~Get_Proximity_To() { ReleaseFields({&ObjectName}); }

bool G::Command::Get_Proximity_To::Parse(const char** cursor)
{
    return ParseCommand("GETPROXIMITYTO", cursor, {&ObjectName});
}

G::Command::Gravity_Level::~Gravity_Level() { ReleaseFields({&Strength}); }

bool G::Command::Gravity_Level::Parse(const char** cursor) { return ParseCommand("GRAVITYLEVEL", cursor, {&Strength}); }

G::Command::Is_Anim_Playing::~Is_Anim_Playing() { ReleaseFields({&DeviceName, &ActionName}); }

bool G::Command::Is_Anim_Playing::Parse(const char** cursor)
{
    return ParseCommand("ISANIMPLAYING", cursor, {&DeviceName, &ActionName});
}

G::Command::Jump_To_Coordinate::~Jump_To_Coordinate() { ReleaseFields({&CoordName}); }

bool G::Command::Jump_To_Coordinate::Parse(const char** cursor)
{
    return ParseCommand("JUMPTOCOORD", cursor, {&CoordName});
}

G::Command::Jump_To_Frame::~Jump_To_Frame() { ReleaseFields({&Device, &Action, &Frame_Num}); }

bool G::Command::Jump_To_Frame::Parse(const char** cursor)
{
    return ParseCommand("JUMPTOFRAME", cursor, {&Device, &Action, &Frame_Num});
}

G::Command::Load_Level::~Load_Level() { ReleaseFields({&LevelFileName}); }

bool G::Command::Load_Level::Parse(const char** cursor) { return ParseCommand("LOADLEVEL", cursor, {&LevelFileName}); }

G::Command::Make_Texture_Pulse::~Make_Texture_Pulse()
{
    ReleaseFields({&materialName, &startFrame, &endFrame, &howOften});
}

bool G::Command::Make_Texture_Pulse::Parse(const char** cursor)
{
    return ParseCommand("MAKETEXTUREPULSE", cursor, {&materialName, &startFrame, &endFrame, &howOften});
}

G::Command::Make_Fog_Pulse::~Make_Fog_Pulse()
{
    ReleaseFields({&R1, &G1, &B1, &R2, &G2, &B2, &Min1, &Max1, &Min2, &Max2, &Peak, &End, &How_Often});
}

bool G::Command::Make_Fog_Pulse::Parse(const char** cursor)
{
    return ParseCommand("MAKEFOGPULSE", cursor,
                        {&R1, &G1, &B1, &R2, &G2, &B2, &Min1, &Max1, &Min2, &Max2, &Peak, &End, &How_Often});
}

G::Command::Open_Web::~Open_Web() { ReleaseFields({&WebAddress}); }

bool G::Command::Open_Web::Parse(const char** cursor) { return ParseCommand("OPENWEB", cursor, {&WebAddress}); }

G::Command::Other::~Other() { ReleaseFields({&WordParameter, &NumberParameter}); }

bool G::Command::Other::Parse(const char** cursor)
{
    return ParseCommand("OTHER", cursor, {&WordParameter, &NumberParameter});
}

G::Command::Pause_Beast::~Pause_Beast() { ReleaseFields({&BeastKind, &BeastName}); }

bool G::Command::Pause_Beast::Parse(const char** cursor)
{
    return ParseCommand("PAUSEBEAST", cursor, {&BeastKind, &BeastName});
}

bool G::Command::Pause_Game::Parse(const char** cursor) { return ParseOut("PAUSEGAME", cursor); }

G::Command::Pause_On_Frame::~Pause_On_Frame() { ReleaseFields({&DeviceName, &ActionName, &Frame}); }

bool G::Command::Pause_On_Frame::Parse(const char** cursor)
{
    return ParseCommand("PAUSEONFRAME", cursor, {&DeviceName, &ActionName, &Frame});
}

G::Command::Pause_Sound::~Pause_Sound() { ReleaseFields({&Snd_Name}); }

bool G::Command::Pause_Sound::Parse(const char** cursor) { return ParseCommand("PAUSESOUND", cursor, {&Snd_Name}); }

bool G::Command::Pick_Object::Parse(const char** cursor) { return ParseOut("PICKOBJECT", cursor); }

G::Command::Play_2D_Sound::~Play_2D_Sound() { ReleaseFields({&FileName}); }

bool G::Command::Play_2D_Sound::Parse(const char** cursor) { return ParseCommand("PLAY2DSOUND", cursor, {&FileName}); }

G::Command::Play_3D_Sound::~Play_3D_Sound() { ReleaseFields({&FileName, &X, &Y, &Z}); }

bool G::Command::Play_3D_Sound::Parse(const char** cursor)
{
    return ParseCommand("PLAY3DSOUND", cursor, {&FileName, &X, &Y, &Z});
}

G::Command::Play_Animation::~Play_Animation() { ReleaseFields({&LoopType, &DeviceName, &ActionName}); }

bool G::Command::Play_Animation::Parse(const char** cursor)
{
    return ParseCommand("PLAYANIMATION", cursor, {&LoopType, &DeviceName, &ActionName});
}

G::Command::Play_Sound::~Play_Sound() { ReleaseFields({&FileName}); }

bool G::Command::Play_Sound::Parse(const char** cursor) { return ParseCommand("PLAYSOUND", cursor, {&FileName}); }

G::Command::Play_Video::~Play_Video() { ReleaseFields({&FileName}); }

bool G::Command::Play_Video::Parse(const char** cursor) { return ParseCommand("PLAYVIDEO", cursor, {&FileName}); }

G::Command::Play_Vta::~Play_Vta() { ReleaseFields({&LoopType, &VtaName}); }

bool G::Command::Play_Vta::Parse(const char** cursor) { return ParseCommand("PLAYVTA", cursor, {&LoopType, &VtaName}); }

bool G::Command::Quit_Game::Parse(const char** cursor) { return ParseOut("QUITGAME", cursor); }

G::Command::Remove_Inventory::~Remove_Inventory() { ReleaseFields({&ObjectName}); }

bool G::Command::Remove_Inventory::Parse(const char** cursor)
{
    return ParseCommand("REMOVEINVENTORY", cursor, {&ObjectName});
}

G::Command::Remove_Picture::~Remove_Picture() { ReleaseFields({&FileName, &LocationX, &LocationY}); }

bool G::Command::Remove_Picture::Parse(const char** cursor)
{
    return ParseCommand("REMOVEPICT", cursor, {&FileName, &LocationX, &LocationY});
}

G::Command::Resume_Beast::~Resume_Beast() { ReleaseFields({&BeastKind, &BeastName}); }

bool G::Command::Resume_Beast::Parse(const char** cursor)
{
    return ParseCommand("RESUMEBEAST", cursor, {&BeastKind, &BeastName});
}

bool G::Command::Resume_Game::Parse(const char** cursor) { return ParseOut("RESUMEGAME", cursor); }

G::Command::Resume_Sound::~Resume_Sound() { ReleaseFields({&Snd_Name}); }

bool G::Command::Resume_Sound::Parse(const char** cursor) { return ParseCommand("RESUMESOUND", cursor, {&Snd_Name}); }

G::Command::Schedule::~Schedule() { ReleaseFields({&ParameterString, &NumberOfSeconds}); }

bool G::Command::Schedule::Parse(const char** cursor)
{
    return ParseCommand("SCHEDULE", cursor, {&ParameterString, &NumberOfSeconds});
}

G::Command::Set_Beast_Data::~Set_Beast_Data() { ReleaseFields({&BeastKind, &BeastName, &DataItem, &Value}); }

bool G::Command::Set_Beast_Data::Parse(const char** cursor)
{
    return ParseCommand("SETBEASTDATA", cursor, {&BeastKind, &BeastName, &DataItem, &Value});
}

G::Command::Set_Orientation::~Set_Orientation() { ReleaseFields({&X, &Y, &Z, &W}); }

bool G::Command::Set_Orientation::Parse(const char** cursor)
{
    return ParseCommand("SETORIENTATION", cursor, {&X, &Y, &Z, &W});
}

G::Command::Set_Path::~Set_Path() { ReleaseFields({&Type, &IDName, &PathName}); }

bool G::Command::Set_Path::Parse(const char** cursor)
{
    return ParseCommand("SETPATH", cursor, {&Type, &IDName, &PathName});
}

G::Command::Show_Animation::~Show_Animation() { ReleaseFields({&DeviceName, &ActionName, &BoolNum}); }

bool G::Command::Show_Animation::Parse(const char** cursor)
{
    return ParseCommand("SHOWANIMATION", cursor, {&DeviceName, &ActionName, &BoolNum});
}

G::Command::Show_Picture::~Show_Picture() { ReleaseFields({&FileName, &LocationX, &LocationY}); }

bool G::Command::Show_Picture::Parse(const char** cursor)
{
    return ParseCommand("SHOWPICT", cursor, {&FileName, &LocationX, &LocationY});
}

G::Command::Show_Vta::~Show_Vta() { ReleaseFields({&VtaName, &BoolNum}); }

bool G::Command::Show_Vta::Parse(const char** cursor) { return ParseCommand("SHOWVTA", cursor, {&VtaName, &BoolNum}); }

G::Command::Sound_Off::~Sound_Off() { ReleaseFields({&FileName}); }

bool G::Command::Sound_Off::Parse(const char** cursor) { return ParseCommand("SOUNDOFF", cursor, {&FileName}); }

G::Command::Stop_Animation::~Stop_Animation() { ReleaseFields({&DeviceName, &ActionName}); }

bool G::Command::Stop_Animation::Parse(const char** cursor)
{
    return ParseCommand("STOPANIMATION", cursor, {&DeviceName, &ActionName});
}

G::Command::Text_Color::~Text_Color() { ReleaseFields({&Red, &Green, &Blue}); }

bool G::Command::Text_Color::Parse(const char** cursor)
{
    return ParseCommand("TEXTCOLOR", cursor, {&Red, &Green, &Blue});
}

G::Command::Text_Position::~Text_Position() { ReleaseFields({&X, &Y}); }

bool G::Command::Text_Position::Parse(const char** cursor) { return ParseCommand("TEXTPOS", cursor, {&X, &Y}); }

G::Command::Text_Time::~Text_Time() { ReleaseFields({&Time}); }

bool G::Command::Text_Time::Parse(const char** cursor) { return ParseCommand("TEXTTIME", cursor, {&Time}); }

G::Command::Turn_Flare_On_Off::~Turn_Flare_On_Off() { ReleaseFields({&GeometryName, &Switch}); }

bool G::Command::Turn_Flare_On_Off::Parse(const char** cursor)
{
    return ParseCommand("TURNFLAREONOFF", cursor, {&GeometryName, &Switch});
}

G::Command::Undefine::~Undefine() { ReleaseFields({&VariableName}); }

bool G::Command::Undefine::Parse(const char** cursor) { return ParseCommand("UNDEFINE", cursor, {&VariableName}); }

G::Command::Vta_Jump_To_Frame::~Vta_Jump_To_Frame() { ReleaseFields({&VtaName, &Frame_Num}); }

bool G::Command::Vta_Jump_To_Frame::Parse(const char** cursor)
{
    return ParseCommand("VTAJUMPTOFRAME", cursor, {&VtaName, &Frame_Num});
}

G::Command::Wait::~Wait() { ReleaseFields({&NumberOfSeconds}); }

bool G::Command::Wait::Parse(const char** cursor) { return ParseCommand("WAIT", cursor, {&NumberOfSeconds}); }
