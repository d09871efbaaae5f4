// The 64 script commands as syntax: the tagged union Command, one node
// class per command nested in it, and the argument nodes each one owns. A
// command is its upper-case keyword followed, for each argument, by white
// space and the argument; nothing after the last argument is consumed.
// What each command does belongs to the engine's member of the same name.
#pragma once

#include "game/gem/GemGrammar.h"

class GEM::Grammar::Command {
public:
    enum Command_Type {
        Add_Inventory_Command = 1,
        Allow_Pickup_Command = 2,
        Beast_Command = 3,
        CD_Music_Command = 4,
        Change_Flow_Field_Command = 5,
        Change_Texture_Command = 6,
        Chat_On_Command = 7,
        Chat_Off_Command = 8,
        Check_Inventory_Command = 9,
        Clear_Chat_Command = 10,
        Create_Coordinate_Command = 11,
        Create_Flow_Field_Command = 12,
        Create_Object_Command = 13,
        Create_Particle_System_Command = 14,
        Define_Command = 15,
        Destroy_Flow_Field_Command = 16,
        Destroy_Object_Command = 17,
        Destroy_Particle_System_Command = 18,
        Get_Key_Stroke_Command = 19,
        Get_Proximity_To_Command = 20,
        Gravity_Level_Command = 21,
        Is_Anim_Playing_Command = 22,
        Jump_To_Coordinate_Command = 23,
        Jump_To_Frame_Command = 24,
        Load_Level_Command = 25,
        Make_Texture_Pulse_Command = 26,
        Make_Fog_Pulse_Command = 27,
        Open_Web_Command = 28,
        Other_Command = 29,
        Pause_Beast_Command = 30,
        Pause_Game_Command = 31,
        Pause_On_Frame_Command = 32,
        Pause_Sound_Command = 33,
        Pick_Object_Command = 34,
        Play_2D_Sound_Command = 35,
        Play_3D_Sound_Command = 36,
        Play_Animation_Command = 37,
        Play_Sound_Command = 38,
        Play_Video_Command = 39,
        Play_Vta_Command = 40,
        Quit_Game_Command = 41,
        Remove_Inventory_Command = 42,
        Remove_Picture_Command = 43,
        Resume_Beast_Command = 44,
        Resume_Game_Command = 45,
        Resume_Sound_Command = 46,
        Say_Command = 47,
        Schedule_Command = 48,
        Set_Beast_Data_Command = 49,
        Set_Orientation_Command = 50,
        Set_Path_Command = 51,
        Show_Animation_Command = 52,
        Show_Picture_Command = 53,
        Show_Vta_Command = 54,
        Sound_Off_Command = 55,
        Stop_Animation_Command = 56,
        Temporary_Define_Command = 57,
        Text_Color_Command = 58,
        Text_Position_Command = 59,
        Text_Time_Command = 60,
        Turn_Flare_On_Off_Command = 61,
        Undefine_Command = 62,
        Vta_Jump_To_Frame_Command = 63,
        Wait_Command = 64,
    };

    // Loop_Type is declared with the grammar's rules so that the engine's
    // command operations can name it.
    using Loop_Type = Grammar::Loop_Type;
    class Load_Type;
    class Add_Inventory;
    class Allow_Pickup;
    class Beast;
    class CD_Music;
    class Change_Flow_Field;
    class Change_Texture;
    class Chat_On;
    class Chat_Off;
    class Check_Inventory;
    class Clear_Chat;
    class Create_Coordinate;
    class Create_Flow_Field;
    class Create_Object;
    class Create_Particle_System;
    class Define;
    class Destroy_Flow_Field;
    class Destroy_Object;
    class Destroy_Particle_System;
    class Get_Key_Stroke;
    class Get_Proximity_To;
    class Gravity_Level;
    class Is_Anim_Playing;
    class Jump_To_Coordinate;
    class Jump_To_Frame;
    class Load_Level;
    class Make_Texture_Pulse;
    class Make_Fog_Pulse;
    class Open_Web;
    class Other;
    class Pause_Beast;
    class Pause_Game;
    class Pause_On_Frame;
    class Pause_Sound;
    class Pick_Object;
    class Play_2D_Sound;
    class Play_3D_Sound;
    class Play_Animation;
    class Play_Sound;
    class Play_Video;
    class Play_Vta;
    class Quit_Game;
    class Remove_Inventory;
    class Remove_Picture;
    class Resume_Beast;
    class Resume_Game;
    class Resume_Sound;
    class Say;
    class Schedule;
    class Set_Beast_Data;
    class Set_Orientation;
    class Set_Path;
    class Show_Animation;
    class Show_Picture;
    class Show_Vta;
    class Sound_Off;
    class Stop_Animation;
    class Temporary_Define;
    class Text_Color;
    class Text_Position;
    class Text_Time;
    class Turn_Flare_On_Off;
    class Undefine;
    class Vta_Jump_To_Frame;
    class Wait;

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
class GEM::Grammar::Command::Define {
public:
    enum Define_Type { Letters_Define = 1, Number_Define = 2, String_Define = 3 };

    Define() = default;
    Define(const Define&) = delete;
    Define& operator=(const Define&) = delete;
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
class GEM::Grammar::Command::Say {
public:
    Say() = default;
    Say(const Say&) = delete;
    Say& operator=(const Say&) = delete;
    ~Say();

    bool Parse(const char** cursor);

    char* Lines = nullptr;  // each line with its LF
};

// ADDINVENTORY ObjectName
class GEM::Grammar::Command::Add_Inventory {
public:
    Add_Inventory() = default;
    Add_Inventory(const Add_Inventory&) = delete;
    Add_Inventory& operator=(const Add_Inventory&) = delete;
    ~Add_Inventory();

    bool Parse(const char** cursor);

    Letters* ObjectName = nullptr;
};

// ALLOWPICKUP ObjectName BoolNum
class GEM::Grammar::Command::Allow_Pickup {
public:
    Allow_Pickup() = default;
    Allow_Pickup(const Allow_Pickup&) = delete;
    Allow_Pickup& operator=(const Allow_Pickup&) = delete;
    ~Allow_Pickup();

    bool Parse(const char** cursor);

    Letters* ObjectName = nullptr;
    Number* BoolNum = nullptr;
};

// BEAST BeastKind BeastName XPos YPos ZPos AnimFile ModelFile PathName Style
class GEM::Grammar::Command::Beast {
public:
    Beast() = default;
    Beast(const Beast&) = delete;
    Beast& operator=(const Beast&) = delete;
    ~Beast();

    bool Parse(const char** cursor);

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
class GEM::Grammar::Command::CD_Music {
public:
    CD_Music() = default;
    CD_Music(const CD_Music&) = delete;
    CD_Music& operator=(const CD_Music&) = delete;
    ~CD_Music();

    bool Parse(const char** cursor);

    Loop_Type* LoopType = nullptr;
    Number* TrackNum = nullptr;
};

// CHANGEFLOWFIELD FlowFieldName Variable Amount
class GEM::Grammar::Command::Change_Flow_Field {
public:
    Change_Flow_Field() = default;
    Change_Flow_Field(const Change_Flow_Field&) = delete;
    Change_Flow_Field& operator=(const Change_Flow_Field&) = delete;
    ~Change_Flow_Field();

    bool Parse(const char** cursor);

    Letters* FlowFieldName = nullptr;
    Letters* Variable = nullptr;
    Number* Amount = nullptr;
};

// CHANGETEXTURE MaterialName TextureName
class GEM::Grammar::Command::Change_Texture {
public:
    Change_Texture() = default;
    Change_Texture(const Change_Texture&) = delete;
    Change_Texture& operator=(const Change_Texture&) = delete;
    ~Change_Texture();

    bool Parse(const char** cursor);

    String* MaterialName = nullptr;
    String* TextureName = nullptr;
};

// CHATON X1 Y1 X2 Y2
class GEM::Grammar::Command::Chat_On {
public:
    Chat_On() = default;
    Chat_On(const Chat_On&) = delete;
    Chat_On& operator=(const Chat_On&) = delete;
    ~Chat_On();

    bool Parse(const char** cursor);

    Number* X1 = nullptr;
    Number* Y1 = nullptr;
    Number* X2 = nullptr;
    Number* Y2 = nullptr;
};

// CHATOFF
class GEM::Grammar::Command::Chat_Off {
public:
    Chat_Off() = default;
    Chat_Off(const Chat_Off&) = delete;
    Chat_Off& operator=(const Chat_Off&) = delete;

    bool Parse(const char** cursor);
};

// CHECKINVENTORY ObjectName
class GEM::Grammar::Command::Check_Inventory {
public:
    Check_Inventory() = default;
    Check_Inventory(const Check_Inventory&) = delete;
    Check_Inventory& operator=(const Check_Inventory&) = delete;
    ~Check_Inventory();

    bool Parse(const char** cursor);

    Letters* ObjectName = nullptr;
};

// CLEARCHAT
class GEM::Grammar::Command::Clear_Chat {
public:
    Clear_Chat() = default;
    Clear_Chat(const Clear_Chat&) = delete;
    Clear_Chat& operator=(const Clear_Chat&) = delete;

    bool Parse(const char** cursor);
};

// CREATECOORD CoordName LocationX LocationY LocationZ CellName
class GEM::Grammar::Command::Create_Coordinate {
public:
    Create_Coordinate() = default;
    Create_Coordinate(const Create_Coordinate&) = delete;
    Create_Coordinate& operator=(const Create_Coordinate&) = delete;
    ~Create_Coordinate();

    bool Parse(const char** cursor);

    Letters* CoordName = nullptr;
    Number* LocationX = nullptr;
    Number* LocationY = nullptr;
    Number* LocationZ = nullptr;
    Letters* CellName = nullptr;
};

// CREATEFLOWFIELD FlowFieldName Position Direction Strength Size Length
class GEM::Grammar::Command::Create_Flow_Field {
public:
    Create_Flow_Field() = default;
    Create_Flow_Field(const Create_Flow_Field&) = delete;
    Create_Flow_Field& operator=(const Create_Flow_Field&) = delete;
    ~Create_Flow_Field();

    bool Parse(const char** cursor);

    Letters* FlowFieldName = nullptr;
    Letters* Position = nullptr;
    Letters* Direction = nullptr;
    Number* Strength = nullptr;
    Number* Size = nullptr;
    Number* Length = nullptr;
};

// CREATEOBJ ObjectName LocationX LocationY LocationZ
class GEM::Grammar::Command::Create_Object {
public:
    Create_Object() = default;
    Create_Object(const Create_Object&) = delete;
    Create_Object& operator=(const Create_Object&) = delete;
    ~Create_Object();

    bool Parse(const char** cursor);

    Letters* ObjectName = nullptr;
    Number* LocationX = nullptr;
    Number* LocationY = nullptr;
    Number* LocationZ = nullptr;
};

// CREATEPARTICLESYS FileName Coord ID GeometryName
class GEM::Grammar::Command::Create_Particle_System {
public:
    Create_Particle_System() = default;
    Create_Particle_System(const Create_Particle_System&) = delete;
    Create_Particle_System& operator=(const Create_Particle_System&) = delete;
    ~Create_Particle_System();

    bool Parse(const char** cursor);

    Letters* FileName = nullptr;
    Letters* Coord = nullptr;
    Number* ID = nullptr;
    String* GeometryName = nullptr;
};

// DESTROYFLOWFIELD FlowFieldName
class GEM::Grammar::Command::Destroy_Flow_Field {
public:
    Destroy_Flow_Field() = default;
    Destroy_Flow_Field(const Destroy_Flow_Field&) = delete;
    Destroy_Flow_Field& operator=(const Destroy_Flow_Field&) = delete;
    ~Destroy_Flow_Field();

    bool Parse(const char** cursor);

    Letters* FlowFieldName = nullptr;
};

// DESTROYOBJ ObjectName
class GEM::Grammar::Command::Destroy_Object {
public:
    Destroy_Object() = default;
    Destroy_Object(const Destroy_Object&) = delete;
    Destroy_Object& operator=(const Destroy_Object&) = delete;
    ~Destroy_Object();

    bool Parse(const char** cursor);

    Letters* ObjectName = nullptr;
};

// DESTROYPARTICLESYS ID
class GEM::Grammar::Command::Destroy_Particle_System {
public:
    Destroy_Particle_System() = default;
    Destroy_Particle_System(const Destroy_Particle_System&) = delete;
    Destroy_Particle_System& operator=(const Destroy_Particle_System&) = delete;
    ~Destroy_Particle_System();

    bool Parse(const char** cursor);

    Number* ID = nullptr;
};

// GETKEYSTROKE
class GEM::Grammar::Command::Get_Key_Stroke {
public:
    Get_Key_Stroke() = default;
    Get_Key_Stroke(const Get_Key_Stroke&) = delete;
    Get_Key_Stroke& operator=(const Get_Key_Stroke&) = delete;

    bool Parse(const char** cursor);
};

// GETPROXIMITYTO ObjectName
class GEM::Grammar::Command::Get_Proximity_To {
public:
    Get_Proximity_To() = default;
    Get_Proximity_To(const Get_Proximity_To&) = delete;
    Get_Proximity_To& operator=(const Get_Proximity_To&) = delete;
    ~Get_Proximity_To();

    bool Parse(const char** cursor);

    Letters* ObjectName = nullptr;
};

// GRAVITYLEVEL Strength
class GEM::Grammar::Command::Gravity_Level {
public:
    Gravity_Level() = default;
    Gravity_Level(const Gravity_Level&) = delete;
    Gravity_Level& operator=(const Gravity_Level&) = delete;
    ~Gravity_Level();

    bool Parse(const char** cursor);

    Number* Strength = nullptr;
};

// ISANIMPLAYING DeviceName ActionName
class GEM::Grammar::Command::Is_Anim_Playing {
public:
    Is_Anim_Playing() = default;
    Is_Anim_Playing(const Is_Anim_Playing&) = delete;
    Is_Anim_Playing& operator=(const Is_Anim_Playing&) = delete;
    ~Is_Anim_Playing();

    bool Parse(const char** cursor);

    Letters* DeviceName = nullptr;
    Letters* ActionName = nullptr;
};

// JUMPTOCOORD CoordName
class GEM::Grammar::Command::Jump_To_Coordinate {
public:
    Jump_To_Coordinate() = default;
    Jump_To_Coordinate(const Jump_To_Coordinate&) = delete;
    Jump_To_Coordinate& operator=(const Jump_To_Coordinate&) = delete;
    ~Jump_To_Coordinate();

    bool Parse(const char** cursor);

    Letters* CoordName = nullptr;
};

// JUMPTOFRAME Device Action Frame_Num
class GEM::Grammar::Command::Jump_To_Frame {
public:
    Jump_To_Frame() = default;
    Jump_To_Frame(const Jump_To_Frame&) = delete;
    Jump_To_Frame& operator=(const Jump_To_Frame&) = delete;
    ~Jump_To_Frame();

    bool Parse(const char** cursor);

    Letters* Device = nullptr;
    Letters* Action = nullptr;
    Number* Frame_Num = nullptr;
};

// LOADLEVEL LevelFileName
class GEM::Grammar::Command::Load_Level {
public:
    Load_Level() = default;
    Load_Level(const Load_Level&) = delete;
    Load_Level& operator=(const Load_Level&) = delete;
    ~Load_Level();

    bool Parse(const char** cursor);

    Letters* LevelFileName = nullptr;
};

// MAKETEXTUREPULSE materialName startFrame endFrame howOften
class GEM::Grammar::Command::Make_Texture_Pulse {
public:
    Make_Texture_Pulse() = default;
    Make_Texture_Pulse(const Make_Texture_Pulse&) = delete;
    Make_Texture_Pulse& operator=(const Make_Texture_Pulse&) = delete;
    ~Make_Texture_Pulse();

    bool Parse(const char** cursor);

    String* materialName = nullptr;
    Number* startFrame = nullptr;
    Number* endFrame = nullptr;
    Number* howOften = nullptr;
};

// MAKEFOGPULSE R1 G1 B1 R2 G2 B2 Min1 Max1 Min2 Max2 Peak End How_Often
class GEM::Grammar::Command::Make_Fog_Pulse {
public:
    Make_Fog_Pulse() = default;
    Make_Fog_Pulse(const Make_Fog_Pulse&) = delete;
    Make_Fog_Pulse& operator=(const Make_Fog_Pulse&) = delete;
    ~Make_Fog_Pulse();

    bool Parse(const char** cursor);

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
class GEM::Grammar::Command::Open_Web {
public:
    Open_Web() = default;
    Open_Web(const Open_Web&) = delete;
    Open_Web& operator=(const Open_Web&) = delete;
    ~Open_Web();

    bool Parse(const char** cursor);

    String* WebAddress = nullptr;
};

// OTHER WordParameter NumberParameter
class GEM::Grammar::Command::Other {
public:
    Other() = default;
    Other(const Other&) = delete;
    Other& operator=(const Other&) = delete;
    ~Other();

    bool Parse(const char** cursor);

    Letters* WordParameter = nullptr;
    Number* NumberParameter = nullptr;
};

// PAUSEBEAST BeastKind BeastName
class GEM::Grammar::Command::Pause_Beast {
public:
    Pause_Beast() = default;
    Pause_Beast(const Pause_Beast&) = delete;
    Pause_Beast& operator=(const Pause_Beast&) = delete;
    ~Pause_Beast();

    bool Parse(const char** cursor);

    Letters* BeastKind = nullptr;
    Letters* BeastName = nullptr;
};

// PAUSEGAME
class GEM::Grammar::Command::Pause_Game {
public:
    Pause_Game() = default;
    Pause_Game(const Pause_Game&) = delete;
    Pause_Game& operator=(const Pause_Game&) = delete;

    bool Parse(const char** cursor);
};

// PAUSEONFRAME DeviceName ActionName Frame
class GEM::Grammar::Command::Pause_On_Frame {
public:
    Pause_On_Frame() = default;
    Pause_On_Frame(const Pause_On_Frame&) = delete;
    Pause_On_Frame& operator=(const Pause_On_Frame&) = delete;
    ~Pause_On_Frame();

    bool Parse(const char** cursor);

    Letters* DeviceName = nullptr;
    Letters* ActionName = nullptr;
    Number* Frame = nullptr;
};

// PAUSESOUND Snd_Name
class GEM::Grammar::Command::Pause_Sound {
public:
    Pause_Sound() = default;
    Pause_Sound(const Pause_Sound&) = delete;
    Pause_Sound& operator=(const Pause_Sound&) = delete;
    ~Pause_Sound();

    bool Parse(const char** cursor);

    Letters* Snd_Name = nullptr;
};

// PICKOBJECT
class GEM::Grammar::Command::Pick_Object {
public:
    Pick_Object() = default;
    Pick_Object(const Pick_Object&) = delete;
    Pick_Object& operator=(const Pick_Object&) = delete;

    bool Parse(const char** cursor);
};

// PLAY2DSOUND FileName
class GEM::Grammar::Command::Play_2D_Sound {
public:
    Play_2D_Sound() = default;
    Play_2D_Sound(const Play_2D_Sound&) = delete;
    Play_2D_Sound& operator=(const Play_2D_Sound&) = delete;
    ~Play_2D_Sound();

    bool Parse(const char** cursor);

    Letters* FileName = nullptr;
};

// PLAY3DSOUND FileName X Y Z
class GEM::Grammar::Command::Play_3D_Sound {
public:
    Play_3D_Sound() = default;
    Play_3D_Sound(const Play_3D_Sound&) = delete;
    Play_3D_Sound& operator=(const Play_3D_Sound&) = delete;
    ~Play_3D_Sound();

    bool Parse(const char** cursor);

    Letters* FileName = nullptr;
    Number* X = nullptr;
    Number* Y = nullptr;
    Number* Z = nullptr;
};

// PLAYANIMATION LoopType DeviceName ActionName
class GEM::Grammar::Command::Play_Animation {
public:
    Play_Animation() = default;
    Play_Animation(const Play_Animation&) = delete;
    Play_Animation& operator=(const Play_Animation&) = delete;
    ~Play_Animation();

    bool Parse(const char** cursor);

    Loop_Type* LoopType = nullptr;
    Letters* DeviceName = nullptr;
    Letters* ActionName = nullptr;
};

// PLAYSOUND FileName
class GEM::Grammar::Command::Play_Sound {
public:
    Play_Sound() = default;
    Play_Sound(const Play_Sound&) = delete;
    Play_Sound& operator=(const Play_Sound&) = delete;
    ~Play_Sound();

    bool Parse(const char** cursor);

    Letters* FileName = nullptr;
};

// PLAYVIDEO FileName
class GEM::Grammar::Command::Play_Video {
public:
    Play_Video() = default;
    Play_Video(const Play_Video&) = delete;
    Play_Video& operator=(const Play_Video&) = delete;
    ~Play_Video();

    bool Parse(const char** cursor);

    Letters* FileName = nullptr;
};

// PLAYVTA LoopType VtaName
class GEM::Grammar::Command::Play_Vta {
public:
    Play_Vta() = default;
    Play_Vta(const Play_Vta&) = delete;
    Play_Vta& operator=(const Play_Vta&) = delete;
    ~Play_Vta();

    bool Parse(const char** cursor);

    Loop_Type* LoopType = nullptr;
    Letters* VtaName = nullptr;
};

// QUITGAME
class GEM::Grammar::Command::Quit_Game {
public:
    Quit_Game() = default;
    Quit_Game(const Quit_Game&) = delete;
    Quit_Game& operator=(const Quit_Game&) = delete;

    bool Parse(const char** cursor);
};

// REMOVEINVENTORY ObjectName
class GEM::Grammar::Command::Remove_Inventory {
public:
    Remove_Inventory() = default;
    Remove_Inventory(const Remove_Inventory&) = delete;
    Remove_Inventory& operator=(const Remove_Inventory&) = delete;
    ~Remove_Inventory();

    bool Parse(const char** cursor);

    Letters* ObjectName = nullptr;
};

// REMOVEPICT FileName LocationX LocationY
class GEM::Grammar::Command::Remove_Picture {
public:
    Remove_Picture() = default;
    Remove_Picture(const Remove_Picture&) = delete;
    Remove_Picture& operator=(const Remove_Picture&) = delete;
    ~Remove_Picture();

    bool Parse(const char** cursor);

    String* FileName = nullptr;
    Number* LocationX = nullptr;
    Number* LocationY = nullptr;
};

// RESUMEBEAST BeastKind BeastName
class GEM::Grammar::Command::Resume_Beast {
public:
    Resume_Beast() = default;
    Resume_Beast(const Resume_Beast&) = delete;
    Resume_Beast& operator=(const Resume_Beast&) = delete;
    ~Resume_Beast();

    bool Parse(const char** cursor);

    Letters* BeastKind = nullptr;
    Letters* BeastName = nullptr;
};

// RESUMEGAME
class GEM::Grammar::Command::Resume_Game {
public:
    Resume_Game() = default;
    Resume_Game(const Resume_Game&) = delete;
    Resume_Game& operator=(const Resume_Game&) = delete;

    bool Parse(const char** cursor);
};

// RESUMESOUND Snd_Name
class GEM::Grammar::Command::Resume_Sound {
public:
    Resume_Sound() = default;
    Resume_Sound(const Resume_Sound&) = delete;
    Resume_Sound& operator=(const Resume_Sound&) = delete;
    ~Resume_Sound();

    bool Parse(const char** cursor);

    Letters* Snd_Name = nullptr;
};

// SCHEDULE ParameterString NumberOfSeconds
class GEM::Grammar::Command::Schedule {
public:
    Schedule() = default;
    Schedule(const Schedule&) = delete;
    Schedule& operator=(const Schedule&) = delete;
    ~Schedule();

    bool Parse(const char** cursor);

    String* ParameterString = nullptr;
    Number* NumberOfSeconds = nullptr;
};

// SETBEASTDATA BeastKind BeastName DataItem Value
class GEM::Grammar::Command::Set_Beast_Data {
public:
    Set_Beast_Data() = default;
    Set_Beast_Data(const Set_Beast_Data&) = delete;
    Set_Beast_Data& operator=(const Set_Beast_Data&) = delete;
    ~Set_Beast_Data();

    bool Parse(const char** cursor);

    Letters* BeastKind = nullptr;
    String* BeastName = nullptr;
    Letters* DataItem = nullptr;
    Number* Value = nullptr;
};

// SETORIENTATION X Y Z W
class GEM::Grammar::Command::Set_Orientation {
public:
    Set_Orientation() = default;
    Set_Orientation(const Set_Orientation&) = delete;
    Set_Orientation& operator=(const Set_Orientation&) = delete;
    ~Set_Orientation();

    bool Parse(const char** cursor);

    Number* X = nullptr;
    Number* Y = nullptr;
    Number* Z = nullptr;
    Number* W = nullptr;
};

// SETPATH Type IDName PathName
class GEM::Grammar::Command::Set_Path {
public:
    Set_Path() = default;
    Set_Path(const Set_Path&) = delete;
    Set_Path& operator=(const Set_Path&) = delete;
    ~Set_Path();

    bool Parse(const char** cursor);

    Letters* Type = nullptr;
    Letters* IDName = nullptr;
    Letters* PathName = nullptr;
};

// SHOWANIMATION DeviceName ActionName BoolNum
class GEM::Grammar::Command::Show_Animation {
public:
    Show_Animation() = default;
    Show_Animation(const Show_Animation&) = delete;
    Show_Animation& operator=(const Show_Animation&) = delete;
    ~Show_Animation();

    bool Parse(const char** cursor);

    Letters* DeviceName = nullptr;
    Letters* ActionName = nullptr;
    Number* BoolNum = nullptr;
};

// SHOWPICT FileName LocationX LocationY
class GEM::Grammar::Command::Show_Picture {
public:
    Show_Picture() = default;
    Show_Picture(const Show_Picture&) = delete;
    Show_Picture& operator=(const Show_Picture&) = delete;
    ~Show_Picture();

    bool Parse(const char** cursor);

    String* FileName = nullptr;
    Number* LocationX = nullptr;
    Number* LocationY = nullptr;
};

// SHOWVTA VtaName BoolNum
class GEM::Grammar::Command::Show_Vta {
public:
    Show_Vta() = default;
    Show_Vta(const Show_Vta&) = delete;
    Show_Vta& operator=(const Show_Vta&) = delete;
    ~Show_Vta();

    bool Parse(const char** cursor);

    Letters* VtaName = nullptr;
    Number* BoolNum = nullptr;
};

// SOUNDOFF FileName
class GEM::Grammar::Command::Sound_Off {
public:
    Sound_Off() = default;
    Sound_Off(const Sound_Off&) = delete;
    Sound_Off& operator=(const Sound_Off&) = delete;
    ~Sound_Off();

    bool Parse(const char** cursor);

    Letters* FileName = nullptr;
};

// STOPANIMATION DeviceName ActionName
class GEM::Grammar::Command::Stop_Animation {
public:
    Stop_Animation() = default;
    Stop_Animation(const Stop_Animation&) = delete;
    Stop_Animation& operator=(const Stop_Animation&) = delete;
    ~Stop_Animation();

    bool Parse(const char** cursor);

    Letters* DeviceName = nullptr;
    Letters* ActionName = nullptr;
};

// TEXTCOLOR Red Green Blue
class GEM::Grammar::Command::Text_Color {
public:
    Text_Color() = default;
    Text_Color(const Text_Color&) = delete;
    Text_Color& operator=(const Text_Color&) = delete;
    ~Text_Color();

    bool Parse(const char** cursor);

    Number* Red = nullptr;
    Number* Green = nullptr;
    Number* Blue = nullptr;
};

// TEXTPOS X Y
class GEM::Grammar::Command::Text_Position {
public:
    Text_Position() = default;
    Text_Position(const Text_Position&) = delete;
    Text_Position& operator=(const Text_Position&) = delete;
    ~Text_Position();

    bool Parse(const char** cursor);

    Number* X = nullptr;
    Number* Y = nullptr;
};

// TEXTTIME Time
class GEM::Grammar::Command::Text_Time {
public:
    Text_Time() = default;
    Text_Time(const Text_Time&) = delete;
    Text_Time& operator=(const Text_Time&) = delete;
    ~Text_Time();

    bool Parse(const char** cursor);

    Number* Time = nullptr;
};

// TURNFLAREONOFF GeometryName Switch
class GEM::Grammar::Command::Turn_Flare_On_Off {
public:
    Turn_Flare_On_Off() = default;
    Turn_Flare_On_Off(const Turn_Flare_On_Off&) = delete;
    Turn_Flare_On_Off& operator=(const Turn_Flare_On_Off&) = delete;
    ~Turn_Flare_On_Off();

    bool Parse(const char** cursor);

    String* GeometryName = nullptr;
    Number* Switch = nullptr;
};

// UNDEFINE VariableName
class GEM::Grammar::Command::Undefine {
public:
    Undefine() = default;
    Undefine(const Undefine&) = delete;
    Undefine& operator=(const Undefine&) = delete;
    ~Undefine();

    bool Parse(const char** cursor);

    Letters* VariableName = nullptr;
};

// VTAJUMPTOFRAME VtaName Frame_Num
class GEM::Grammar::Command::Vta_Jump_To_Frame {
public:
    Vta_Jump_To_Frame() = default;
    Vta_Jump_To_Frame(const Vta_Jump_To_Frame&) = delete;
    Vta_Jump_To_Frame& operator=(const Vta_Jump_To_Frame&) = delete;
    ~Vta_Jump_To_Frame();

    bool Parse(const char** cursor);

    Letters* VtaName = nullptr;
    Number* Frame_Num = nullptr;
};

// WAIT NumberOfSeconds
class GEM::Grammar::Command::Wait {
public:
    Wait() = default;
    Wait(const Wait&) = delete;
    Wait& operator=(const Wait&) = delete;
    ~Wait();

    bool Parse(const char** cursor);

    Number* NumberOfSeconds = nullptr;
};
