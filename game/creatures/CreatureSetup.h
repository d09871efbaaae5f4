// What a creature's set-up takes from its BEAST record or BEAST command:
// the place, the texts of the options (each kept to TextMax characters),
// the separate and collision values, the path and, for an obstacle, the
// radius.
#pragma once

class KrPath;

struct CreatureSetup {
    // The longest text a record's token or option value keeps.
    static constexpr int TextMax = 127;

    float x = 0.0f, y = 0.0f, z = 0.0f;
    char animation[TextMax + 1] = {};
    char model[TextMax + 1] = {};
    float separate = 0.0f;
    float collision = 0.0f;
    KrPath* path = nullptr;
    char mode[TextMax + 1] = {};
    char identifier[TextMax + 1] = {};
    // The obstacle's radius.
    float radius = 0.0f;
};
