// The 64 script commands as syntax: the tagged union Command, one node
// class per command nested in it, and the argument nodes each one owns. A
// command is its upper-case keyword followed, for each argument, by white
// space and the argument; nothing after the last argument is consumed.
// What each command does belongs to the engine's member of the same name.
#pragma once

#include "game/gem/GemGrammar.h"

#include <tuple>

// Every command once: its class, its enumerator (numbered in the order of
// the command table) and its keyword. The list is in the order Command::Parse
// tries them, alphabetical by class name, which puts Chat_Off (8) before
// Chat_On (7) and Make_Fog_Pulse (27) before Make_Texture_Pulse (26). PLAIN
// commands are the keyword followed by their Fields() in order; the OWN ones
// (DEFINE, SAY, TEMPDEFINE) read their own text and are spelt out below.
#define GEM_COMMANDS(PLAIN, OWN)                             \
    PLAIN(Add_Inventory, 1, "ADDINVENTORY")                  \
    PLAIN(Allow_Pickup, 2, "ALLOWPICKUP")                    \
    PLAIN(Beast, 3, "BEAST")                                 \
    PLAIN(CD_Music, 4, "CDMUSIC")                            \
    PLAIN(Change_Flow_Field, 5, "CHANGEFLOWFIELD")           \
    PLAIN(Change_Texture, 6, "CHANGETEXTURE")                \
    PLAIN(Chat_Off, 8, "CHATOFF")                            \
    PLAIN(Chat_On, 7, "CHATON")                              \
    PLAIN(Check_Inventory, 9, "CHECKINVENTORY")              \
    PLAIN(Clear_Chat, 10, "CLEARCHAT")                       \
    PLAIN(Create_Coordinate, 11, "CREATECOORD")              \
    PLAIN(Create_Flow_Field, 12, "CREATEFLOWFIELD")          \
    PLAIN(Create_Object, 13, "CREATEOBJ")                    \
    PLAIN(Create_Particle_System, 14, "CREATEPARTICLESYS")   \
    OWN(Define, 15, "DEFINE")                                \
    PLAIN(Destroy_Flow_Field, 16, "DESTROYFLOWFIELD")        \
    PLAIN(Destroy_Object, 17, "DESTROYOBJ")                  \
    PLAIN(Destroy_Particle_System, 18, "DESTROYPARTICLESYS") \
    PLAIN(Get_Key_Stroke, 19, "GETKEYSTROKE")                \
    PLAIN(Get_Proximity_To, 20, "GETPROXIMITYTO")            \
    PLAIN(Gravity_Level, 21, "GRAVITYLEVEL")                 \
    PLAIN(Is_Anim_Playing, 22, "ISANIMPLAYING")              \
    PLAIN(Jump_To_Coordinate, 23, "JUMPTOCOORD")             \
    PLAIN(Jump_To_Frame, 24, "JUMPTOFRAME")                  \
    PLAIN(Load_Level, 25, "LOADLEVEL")                       \
    PLAIN(Make_Fog_Pulse, 27, "MAKEFOGPULSE")                \
    PLAIN(Make_Texture_Pulse, 26, "MAKETEXTUREPULSE")        \
    PLAIN(Open_Web, 28, "OPENWEB")                           \
    PLAIN(Other, 29, "OTHER")                                \
    PLAIN(Pause_Beast, 30, "PAUSEBEAST")                     \
    PLAIN(Pause_Game, 31, "PAUSEGAME")                       \
    PLAIN(Pause_On_Frame, 32, "PAUSEONFRAME")                \
    PLAIN(Pause_Sound, 33, "PAUSESOUND")                     \
    PLAIN(Pick_Object, 34, "PICKOBJECT")                     \
    PLAIN(Play_2D_Sound, 35, "PLAY2DSOUND")                  \
    PLAIN(Play_3D_Sound, 36, "PLAY3DSOUND")                  \
    PLAIN(Play_Animation, 37, "PLAYANIMATION")               \
    PLAIN(Play_Sound, 38, "PLAYSOUND")                       \
    PLAIN(Play_Video, 39, "PLAYVIDEO")                       \
    PLAIN(Play_Vta, 40, "PLAYVTA")                           \
    PLAIN(Quit_Game, 41, "QUITGAME")                         \
    PLAIN(Remove_Inventory, 42, "REMOVEINVENTORY")           \
    PLAIN(Remove_Picture, 43, "REMOVEPICT")                  \
    PLAIN(Resume_Beast, 44, "RESUMEBEAST")                   \
    PLAIN(Resume_Game, 45, "RESUMEGAME")                     \
    PLAIN(Resume_Sound, 46, "RESUMESOUND")                   \
    OWN(Say, 47, "SAY")                                      \
    PLAIN(Schedule, 48, "SCHEDULE")                          \
    PLAIN(Set_Beast_Data, 49, "SETBEASTDATA")                \
    PLAIN(Set_Orientation, 50, "SETORIENTATION")             \
    PLAIN(Set_Path, 51, "SETPATH")                           \
    PLAIN(Show_Animation, 52, "SHOWANIMATION")               \
    PLAIN(Show_Picture, 53, "SHOWPICT")                      \
    PLAIN(Show_Vta, 54, "SHOWVTA")                           \
    PLAIN(Sound_Off, 55, "SOUNDOFF")                         \
    PLAIN(Stop_Animation, 56, "STOPANIMATION")               \
    OWN(Temporary_Define, 57, "TEMPDEFINE")                  \
    PLAIN(Text_Color, 58, "TEXTCOLOR")                       \
    PLAIN(Text_Position, 59, "TEXTPOS")                      \
    PLAIN(Text_Time, 60, "TEXTTIME")                         \
    PLAIN(Turn_Flare_On_Off, 61, "TURNFLAREONOFF")           \
    PLAIN(Undefine, 62, "UNDEFINE")                          \
    PLAIN(Vta_Jump_To_Frame, 63, "VTAJUMPTOFRAME")           \
    PLAIN(Wait, 64, "WAIT")

class GEM::Grammar::Command {
public:
#define GEM_COMMAND_ENUMERATOR(Name, Number, Keyword) Name##_Command = Number,
    enum Command_Type { GEM_COMMANDS(GEM_COMMAND_ENUMERATOR, GEM_COMMAND_ENUMERATOR) };
#undef GEM_COMMAND_ENUMERATOR

    // Loop_Type is declared with the grammar's rules so that the engine's
    // command operations can name it.
    using Loop_Type = Grammar::Loop_Type;
    class Load_Type;
#define GEM_COMMAND_CLASS(Name, Number, Keyword) class Name;
    GEM_COMMANDS(GEM_COMMAND_CLASS, GEM_COMMAND_CLASS)
#undef GEM_COMMAND_CLASS

    // Type starts as OTHER with no node.
    Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;
    ~Command();

    // Tries the commands in the alphabetical order of their class names; no
    // keyword is the prefix of another, so the order never changes which one
    // matches. On failure Type is left alone and Untyped is null.
    bool Parse(const char** cursor);

    Command_Type Type = Other_Command;
    void* Untyped = nullptr;

private:
    // A command node owns its argument nodes, so it is never copied.
    class Node {
    public:
        Node() = default;
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;
    };

    void Clear();
};

// How an animation, a flip-book or the CD plays. The longer PINGPONG forms
// are tried before PING.
class GEM::Grammar::Loop_Type {
public:
    enum Loop_Types {
        Loop = 1,
        Play = 2,
        Ping = 3,
        Pong = 4,
        Ping_Pong = 5,
        Ping_Pong_Once = 6,
        Pause = 7,
        Resume = 8,
        Stop = 9,
        Forward = 10,
        Backward = 11
    };

    bool Parse(const char** cursor);

    Loop_Types Type = Loop;
};

// How a level is entered. No script text produces one; the level change
// command builds it.
class GEM::Grammar::Command::Load_Type {
public:
    enum Load_Types { New = 1, Continue = 2 };

    Load_Types Type = New;
};

// DEFINE name value. The value is a copy of another variable when it is a
// bare name with no operator after it, else a number, else a string.
class GEM::Grammar::Command::Define : Node {
public:
    enum Define_Type { Letters_Define = 1, Number_Define = 2, String_Define = 3 };

    ~Define();

    bool Parse(const char** cursor);

    Letters* GetLetters() const { return static_cast<Letters*>(Untyped); }
    Number* GetNumber() const { return static_cast<Number*>(Untyped); }
    String* GetString() const { return static_cast<String*>(Untyped); }

    Define_Type Type = Letters_Define;
    Letters* VariableName = nullptr;
    void* Untyped = nullptr;

protected:
    bool ParseDefinition(const char* keyword, const char** cursor);

private:
    void Clear();
};

// TEMPDEFINE name value: DEFINE's syntax, for the local scope.
class GEM::Grammar::Command::Temporary_Define : public Define {
public:
    bool Parse(const char** cursor);
};

// SAY BEGIN, lines of text, END. The text is not parsed by the grammar: it
// runs from the line after BEGIN up to the line that holds the first E, N,
// D in a row, and that line must start (after blanks) with END.
class GEM::Grammar::Command::Say : Node {
public:
    ~Say();

    bool Parse(const char** cursor);

    char* Lines = nullptr;  // each line with its LF
};

// The plain commands. Fields() ties each one's argument fields in the order
// the text gives them; parsing, release and the engine's call all walk that
// one list, so a field is added or moved in one place.

// ADDINVENTORY ObjectName
class GEM::Grammar::Command::Add_Inventory : Node {
public:
    ~Add_Inventory();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(ObjectName); }

    Letters* ObjectName = nullptr;
};

// ALLOWPICKUP ObjectName BoolNum
class GEM::Grammar::Command::Allow_Pickup : Node {
public:
    ~Allow_Pickup();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(ObjectName, BoolNum); }

    Letters* ObjectName = nullptr;
    Number* BoolNum = nullptr;
};

// BEAST BeastKind BeastName XPos YPos ZPos AnimFile ModelFile PathName Style
class GEM::Grammar::Command::Beast : Node {
public:
    ~Beast();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(BeastKind, BeastName, XPos, YPos, ZPos, AnimFile, ModelFile, PathName, Style); }

    Letters* BeastKind = nullptr;
    Letters* BeastName = nullptr;
    Number* XPos = nullptr;
    Number* YPos = nullptr;
    Number* ZPos = nullptr;
    String* AnimFile = nullptr;
    String* ModelFile = nullptr;
    String* PathName = nullptr;
    String* Style = nullptr;
};

// CDMUSIC LoopType TrackNum
class GEM::Grammar::Command::CD_Music : Node {
public:
    ~CD_Music();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(LoopType, TrackNum); }

    Loop_Type* LoopType = nullptr;
    Number* TrackNum = nullptr;
};

// CHANGEFLOWFIELD FlowFieldName Variable Amount
class GEM::Grammar::Command::Change_Flow_Field : Node {
public:
    ~Change_Flow_Field();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(FlowFieldName, Variable, Amount); }

    Letters* FlowFieldName = nullptr;
    Letters* Variable = nullptr;
    Number* Amount = nullptr;
};

// CHANGETEXTURE MaterialName TextureName
class GEM::Grammar::Command::Change_Texture : Node {
public:
    ~Change_Texture();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(MaterialName, TextureName); }

    String* MaterialName = nullptr;
    String* TextureName = nullptr;
};

// CHATON X1 Y1 X2 Y2
class GEM::Grammar::Command::Chat_On : Node {
public:
    ~Chat_On();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(X1, Y1, X2, Y2); }

    Number* X1 = nullptr;
    Number* Y1 = nullptr;
    Number* X2 = nullptr;
    Number* Y2 = nullptr;
};

// CHATOFF
class GEM::Grammar::Command::Chat_Off : Node {
public:
    ~Chat_Off();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(); }
};

// CHECKINVENTORY ObjectName
class GEM::Grammar::Command::Check_Inventory : Node {
public:
    ~Check_Inventory();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(ObjectName); }

    Letters* ObjectName = nullptr;
};

// CLEARCHAT
class GEM::Grammar::Command::Clear_Chat : Node {
public:
    ~Clear_Chat();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(); }
};

// CREATECOORD CoordName LocationX LocationY LocationZ CellName
class GEM::Grammar::Command::Create_Coordinate : Node {
public:
    ~Create_Coordinate();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(CoordName, LocationX, LocationY, LocationZ, CellName); }

    Letters* CoordName = nullptr;
    Number* LocationX = nullptr;
    Number* LocationY = nullptr;
    Number* LocationZ = nullptr;
    Letters* CellName = nullptr;
};

// CREATEFLOWFIELD FlowFieldName Position Direction Strength Size Length
class GEM::Grammar::Command::Create_Flow_Field : Node {
public:
    ~Create_Flow_Field();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(FlowFieldName, Position, Direction, Strength, Size, Length); }

    Letters* FlowFieldName = nullptr;
    Letters* Position = nullptr;
    Letters* Direction = nullptr;
    Number* Strength = nullptr;
    Number* Size = nullptr;
    Number* Length = nullptr;
};

// CREATEOBJ ObjectName LocationX LocationY LocationZ
class GEM::Grammar::Command::Create_Object : Node {
public:
    ~Create_Object();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(ObjectName, LocationX, LocationY, LocationZ); }

    Letters* ObjectName = nullptr;
    Number* LocationX = nullptr;
    Number* LocationY = nullptr;
    Number* LocationZ = nullptr;
};

// CREATEPARTICLESYS FileName Coord ID GeometryName
class GEM::Grammar::Command::Create_Particle_System : Node {
public:
    ~Create_Particle_System();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(FileName, Coord, ID, GeometryName); }

    Letters* FileName = nullptr;
    Letters* Coord = nullptr;
    Number* ID = nullptr;
    String* GeometryName = nullptr;
};

// DESTROYFLOWFIELD FlowFieldName
class GEM::Grammar::Command::Destroy_Flow_Field : Node {
public:
    ~Destroy_Flow_Field();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(FlowFieldName); }

    Letters* FlowFieldName = nullptr;
};

// DESTROYOBJ ObjectName
class GEM::Grammar::Command::Destroy_Object : Node {
public:
    ~Destroy_Object();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(ObjectName); }

    Letters* ObjectName = nullptr;
};

// DESTROYPARTICLESYS ID
class GEM::Grammar::Command::Destroy_Particle_System : Node {
public:
    ~Destroy_Particle_System();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(ID); }

    Number* ID = nullptr;
};

// GETKEYSTROKE
class GEM::Grammar::Command::Get_Key_Stroke : Node {
public:
    ~Get_Key_Stroke();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(); }
};

// GETPROXIMITYTO ObjectName
class GEM::Grammar::Command::Get_Proximity_To : Node {
public:
    ~Get_Proximity_To();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(ObjectName); }

    Letters* ObjectName = nullptr;
};

// GRAVITYLEVEL Strength
class GEM::Grammar::Command::Gravity_Level : Node {
public:
    ~Gravity_Level();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(Strength); }

    Number* Strength = nullptr;
};

// ISANIMPLAYING DeviceName ActionName
class GEM::Grammar::Command::Is_Anim_Playing : Node {
public:
    ~Is_Anim_Playing();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(DeviceName, ActionName); }

    Letters* DeviceName = nullptr;
    Letters* ActionName = nullptr;
};

// JUMPTOCOORD CoordName
class GEM::Grammar::Command::Jump_To_Coordinate : Node {
public:
    ~Jump_To_Coordinate();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(CoordName); }

    Letters* CoordName = nullptr;
};

// JUMPTOFRAME Device Action Frame_Num
class GEM::Grammar::Command::Jump_To_Frame : Node {
public:
    ~Jump_To_Frame();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(Device, Action, Frame_Num); }

    Letters* Device = nullptr;
    Letters* Action = nullptr;
    Number* Frame_Num = nullptr;
};

// LOADLEVEL LevelFileName
class GEM::Grammar::Command::Load_Level : Node {
public:
    ~Load_Level();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(LevelFileName); }

    Letters* LevelFileName = nullptr;
};

// MAKETEXTUREPULSE materialName startFrame endFrame howOften
class GEM::Grammar::Command::Make_Texture_Pulse : Node {
public:
    ~Make_Texture_Pulse();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(materialName, startFrame, endFrame, howOften); }

    String* materialName = nullptr;
    Number* startFrame = nullptr;
    Number* endFrame = nullptr;
    Number* howOften = nullptr;
};

// MAKEFOGPULSE R1 G1 B1 R2 G2 B2 Min1 Max1 Min2 Max2 Peak End How_Often
class GEM::Grammar::Command::Make_Fog_Pulse : Node {
public:
    ~Make_Fog_Pulse();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(R1, G1, B1, R2, G2, B2, Min1, Max1, Min2, Max2, Peak, End, How_Often); }

    Number* R1 = nullptr;
    Number* G1 = nullptr;
    Number* B1 = nullptr;
    Number* R2 = nullptr;
    Number* G2 = nullptr;
    Number* B2 = nullptr;
    Number* Min1 = nullptr;
    Number* Max1 = nullptr;
    Number* Min2 = nullptr;
    Number* Max2 = nullptr;
    Number* Peak = nullptr;
    Number* End = nullptr;
    Number* How_Often = nullptr;
};

// OPENWEB WebAddress
class GEM::Grammar::Command::Open_Web : Node {
public:
    ~Open_Web();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(WebAddress); }

    String* WebAddress = nullptr;
};

// OTHER WordParameter NumberParameter
class GEM::Grammar::Command::Other : Node {
public:
    ~Other();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(WordParameter, NumberParameter); }

    Letters* WordParameter = nullptr;
    Number* NumberParameter = nullptr;
};

// PAUSEBEAST BeastKind BeastName
class GEM::Grammar::Command::Pause_Beast : Node {
public:
    ~Pause_Beast();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(BeastKind, BeastName); }

    Letters* BeastKind = nullptr;
    Letters* BeastName = nullptr;
};

// PAUSEGAME
class GEM::Grammar::Command::Pause_Game : Node {
public:
    ~Pause_Game();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(); }
};

// PAUSEONFRAME DeviceName ActionName Frame
class GEM::Grammar::Command::Pause_On_Frame : Node {
public:
    ~Pause_On_Frame();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(DeviceName, ActionName, Frame); }

    Letters* DeviceName = nullptr;
    Letters* ActionName = nullptr;
    Number* Frame = nullptr;
};

// PAUSESOUND Snd_Name
class GEM::Grammar::Command::Pause_Sound : Node {
public:
    ~Pause_Sound();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(Snd_Name); }

    Letters* Snd_Name = nullptr;
};

// PICKOBJECT
class GEM::Grammar::Command::Pick_Object : Node {
public:
    ~Pick_Object();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(); }
};

// PLAY2DSOUND FileName
class GEM::Grammar::Command::Play_2D_Sound : Node {
public:
    ~Play_2D_Sound();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(FileName); }

    Letters* FileName = nullptr;
};

// PLAY3DSOUND FileName X Y Z
class GEM::Grammar::Command::Play_3D_Sound : Node {
public:
    ~Play_3D_Sound();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(FileName, X, Y, Z); }

    Letters* FileName = nullptr;
    Number* X = nullptr;
    Number* Y = nullptr;
    Number* Z = nullptr;
};

// PLAYANIMATION LoopType DeviceName ActionName
class GEM::Grammar::Command::Play_Animation : Node {
public:
    ~Play_Animation();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(LoopType, DeviceName, ActionName); }

    Loop_Type* LoopType = nullptr;
    Letters* DeviceName = nullptr;
    Letters* ActionName = nullptr;
};

// PLAYSOUND FileName
class GEM::Grammar::Command::Play_Sound : Node {
public:
    ~Play_Sound();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(FileName); }

    Letters* FileName = nullptr;
};

// PLAYVIDEO FileName
class GEM::Grammar::Command::Play_Video : Node {
public:
    ~Play_Video();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(FileName); }

    Letters* FileName = nullptr;
};

// PLAYVTA LoopType VtaName
class GEM::Grammar::Command::Play_Vta : Node {
public:
    ~Play_Vta();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(LoopType, VtaName); }

    Loop_Type* LoopType = nullptr;
    Letters* VtaName = nullptr;
};

// QUITGAME
class GEM::Grammar::Command::Quit_Game : Node {
public:
    ~Quit_Game();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(); }
};

// REMOVEINVENTORY ObjectName
class GEM::Grammar::Command::Remove_Inventory : Node {
public:
    ~Remove_Inventory();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(ObjectName); }

    Letters* ObjectName = nullptr;
};

// REMOVEPICT FileName LocationX LocationY
class GEM::Grammar::Command::Remove_Picture : Node {
public:
    ~Remove_Picture();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(FileName, LocationX, LocationY); }

    String* FileName = nullptr;
    Number* LocationX = nullptr;
    Number* LocationY = nullptr;
};

// RESUMEBEAST BeastKind BeastName
class GEM::Grammar::Command::Resume_Beast : Node {
public:
    ~Resume_Beast();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(BeastKind, BeastName); }

    Letters* BeastKind = nullptr;
    Letters* BeastName = nullptr;
};

// RESUMEGAME
class GEM::Grammar::Command::Resume_Game : Node {
public:
    ~Resume_Game();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(); }
};

// RESUMESOUND Snd_Name
class GEM::Grammar::Command::Resume_Sound : Node {
public:
    ~Resume_Sound();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(Snd_Name); }

    Letters* Snd_Name = nullptr;
};

// SCHEDULE ParameterString NumberOfSeconds
class GEM::Grammar::Command::Schedule : Node {
public:
    ~Schedule();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(ParameterString, NumberOfSeconds); }

    String* ParameterString = nullptr;
    Number* NumberOfSeconds = nullptr;
};

// SETBEASTDATA BeastKind BeastName DataItem Value
class GEM::Grammar::Command::Set_Beast_Data : Node {
public:
    ~Set_Beast_Data();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(BeastKind, BeastName, DataItem, Value); }

    Letters* BeastKind = nullptr;
    String* BeastName = nullptr;
    Letters* DataItem = nullptr;
    Number* Value = nullptr;
};

// SETORIENTATION X Y Z W
class GEM::Grammar::Command::Set_Orientation : Node {
public:
    ~Set_Orientation();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(X, Y, Z, W); }

    Number* X = nullptr;
    Number* Y = nullptr;
    Number* Z = nullptr;
    Number* W = nullptr;
};

// SETPATH Type IDName PathName
class GEM::Grammar::Command::Set_Path : Node {
public:
    ~Set_Path();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(Type, IDName, PathName); }

    Letters* Type = nullptr;
    Letters* IDName = nullptr;
    Letters* PathName = nullptr;
};

// SHOWANIMATION DeviceName ActionName BoolNum
class GEM::Grammar::Command::Show_Animation : Node {
public:
    ~Show_Animation();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(DeviceName, ActionName, BoolNum); }

    Letters* DeviceName = nullptr;
    Letters* ActionName = nullptr;
    Number* BoolNum = nullptr;
};

// SHOWPICT FileName LocationX LocationY
class GEM::Grammar::Command::Show_Picture : Node {
public:
    ~Show_Picture();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(FileName, LocationX, LocationY); }

    String* FileName = nullptr;
    Number* LocationX = nullptr;
    Number* LocationY = nullptr;
};

// SHOWVTA VtaName BoolNum
class GEM::Grammar::Command::Show_Vta : Node {
public:
    ~Show_Vta();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(VtaName, BoolNum); }

    Letters* VtaName = nullptr;
    Number* BoolNum = nullptr;
};

// SOUNDOFF FileName
class GEM::Grammar::Command::Sound_Off : Node {
public:
    ~Sound_Off();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(FileName); }

    Letters* FileName = nullptr;
};

// STOPANIMATION DeviceName ActionName
class GEM::Grammar::Command::Stop_Animation : Node {
public:
    ~Stop_Animation();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(DeviceName, ActionName); }

    Letters* DeviceName = nullptr;
    Letters* ActionName = nullptr;
};

// TEXTCOLOR Red Green Blue
class GEM::Grammar::Command::Text_Color : Node {
public:
    ~Text_Color();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(Red, Green, Blue); }

    Number* Red = nullptr;
    Number* Green = nullptr;
    Number* Blue = nullptr;
};

// TEXTPOS X Y
class GEM::Grammar::Command::Text_Position : Node {
public:
    ~Text_Position();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(X, Y); }

    Number* X = nullptr;
    Number* Y = nullptr;
};

// TEXTTIME Time
class GEM::Grammar::Command::Text_Time : Node {
public:
    ~Text_Time();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(Time); }

    Number* Time = nullptr;
};

// TURNFLAREONOFF GeometryName Switch
class GEM::Grammar::Command::Turn_Flare_On_Off : Node {
public:
    ~Turn_Flare_On_Off();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(GeometryName, Switch); }

    String* GeometryName = nullptr;
    Number* Switch = nullptr;
};

// UNDEFINE VariableName
class GEM::Grammar::Command::Undefine : Node {
public:
    ~Undefine();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(VariableName); }

    Letters* VariableName = nullptr;
};

// VTAJUMPTOFRAME VtaName Frame_Num
class GEM::Grammar::Command::Vta_Jump_To_Frame : Node {
public:
    ~Vta_Jump_To_Frame();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(VtaName, Frame_Num); }

    Letters* VtaName = nullptr;
    Number* Frame_Num = nullptr;
};

// WAIT NumberOfSeconds
class GEM::Grammar::Command::Wait : Node {
public:
    ~Wait();

    bool Parse(const char** cursor);
    auto Fields() { return std::tie(NumberOfSeconds); }

    Number* NumberOfSeconds = nullptr;
};
