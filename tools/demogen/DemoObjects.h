// The demo game's master objects, the key and the gem: what the start-up
// map's OBJECT records say of them, and their media (one material, one
// small model and an actor tree each) under media/Objects/. The check loads
// each object's media list with the game's media loader, from data/ as the
// game does, and finds the object's actor where the game objects take it.
#pragma once

#include <filesystem>
#include <string>

struct DemoObject {
    const char* name;
    const char* scene;      // the media list
    const char* inventory;  // the inventory picture's file name
    int size;
    const char* grabRadius;
    const char* procedure;
};

extern const DemoObject DemoObjects[2];

bool DemoWriteObjects(const std::filesystem::path& media, std::string& error);
bool DemoCheckObjects(const std::filesystem::path& data, std::string& error);
