#include "framework/KrTitle.h"

KrTitleEnv* theTitle = nullptr;
