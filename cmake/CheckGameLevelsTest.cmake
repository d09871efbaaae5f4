cmake_minimum_required(VERSION 3.20)
# Run with cmake -DCHECK=<CheckGameLevels.cmake> -DWORK_DIR=<scratch> -P:
# the level check passes a small tree whose includes all go downwards (or
# come from tests), the world's and the creatures' sub-folders included, and fails it, naming
# the file, once one wrong-way include is planted in it.

function(write_tree)
  file(REMOVE_RECURSE ${WORK_DIR})
  file(WRITE ${WORK_DIR}/game/base/Word.h "#pragma once\n#include \"game/base/LList.h\"\n")
  file(WRITE ${WORK_DIR}/game/base/LList.h "#pragma once\n")
  file(WRITE ${WORK_DIR}/game/media/DirectSound.cpp "#include \"game/base/QVStatus.h\"\n")
  file(WRITE ${WORK_DIR}/game/gem/GemLevelLoad.cpp "#include \"game/base/QVstartMap.h\"\n")
  file(WRITE ${WORK_DIR}/game/world/scene/CameraProp.cpp "#include \"game/media/QVMediaLoader.h\"\n#include \"game/gem/Gem.h\"\n")
  file(WRITE ${WORK_DIR}/game/world/collision/QV3DCollMoveSphere.cpp "#include \"game/world/scene/QVPortalCells.h\"\n#include \"game/world/beings/HobbinsBeing.h\"\n")
  file(WRITE ${WORK_DIR}/game/world/anim/QV3DAnimDispatch.cpp "#include \"game/world/anim/QV3DAnimDevice.h\"\n#include \"game/world/collision/QV3DCollDispatch.h\"\n")
  file(WRITE ${WORK_DIR}/game/world/render/QVPortalRenderer.cpp "#include \"game/world/scene/CameraProp.h\"\n#include \"game/world/collision/QV3DCollTerrain.h\"\n")
  file(WRITE ${WORK_DIR}/game/world/logic/PowerUpMap.cpp "#include \"game/world/anim/QV3DAnimDispatch.h\"\n#include \"game/world/scene/QVRendProp.h\"\n")
  file(WRITE ${WORK_DIR}/game/world/WorldServices.cpp "#include \"game/world/render/Fixelem.h\"\n#include \"game/world/effects/ColourTables.h\"\n")
  file(WRITE ${WORK_DIR}/game/world/anim/tests/QV3DAnimTest.cpp "#include \"game/world/WorldScriptServices.h\"\n")
  file(WRITE ${WORK_DIR}/game/creatures/FollowCam.cpp "#include \"game/world/collision/QV3DCollMover.h\"\n")
  file(WRITE ${WORK_DIR}/game/creatures/CreatureKinds.cpp "#include \"game/creatures/CreatureMakers.h\"\n#include \"game/creatures/CreatureManager.h\"\n")
  file(WRITE ${WORK_DIR}/game/creatures/kinds/QVBat.cpp "#include \"game/creatures/kinds/QVFlyer.h\"\n#include \"game/creatures/CreatureMakers.h\"\n#include \"game/creatures/FollowCam.h\"\n")
  file(WRITE ${WORK_DIR}/game/creatures/tests/CreatureManagerTest.cpp "#include \"game/creatures/kinds/QVBat.h\"\n")
  file(WRITE ${WORK_DIR}/game/ui/QVImageManager.cpp "#include \"game/media/QVMediaLoader.h\"\n#include \"game/gem/Gem.h\"\n")
  file(WRITE ${WORK_DIR}/game/world/effects/QVSky.cpp "#include \"game/ui/QVImageManager.h\"\n")
  file(WRITE ${WORK_DIR}/game/screens/QVMenu.cpp "#include \"game/creatures/FollowCam.h\"\n#include \"game/ui/Rorivire.h\"\n")
  file(WRITE ${WORK_DIR}/game/shell/Main.cpp "#include \"game/screens/QVMenu.h\"\n#include \"game/base/Word.h\"\n")
  file(WRITE ${WORK_DIR}/game/base/tests/WordTest.cpp "#include \"game/shell/Main.h\"\n")
  file(WRITE ${WORK_DIR}/framework/KrTrace.cpp "#include \"framework/KrTrace.h\"\n")
  file(WRITE ${WORK_DIR}/app/main.cpp "#include \"game/shell/Main.h\"\n")
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/CheckScripts.cmake)

write_tree()
qel_run_check(code out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "The clean tree failed the check:\n${out}")
endif()

# file|planted line|what the message must name
set(plants
  "game/base/QVStatus.cpp|#include \"game/media/DirectSound.h\"|game/base/QVStatus.cpp (game/base/) includes game/media/DirectSound.h"
  "game/gem/GemInterpreter.cpp|#include \"game/media/QVSound.h\"|game/gem/GemInterpreter.cpp (game/gem/) includes game/media/QVSound.h"
  "game/world/scene/CameraProp.cpp|#include \"game/shell/GlobalProps.h\"|game/world/scene/CameraProp.cpp (game/world/) includes game/shell/GlobalProps.h"
  "game/creatures/FollowCam.cpp|  #  include \"game/screens/QVMenu.h\"|game/creatures/FollowCam.cpp (game/creatures/) includes game/screens/QVMenu.h"
  "game/ui/Rorivire.h|#include \"game/shell/Main.h\"|game/ui/Rorivire.h (game/ui/) includes game/shell/Main.h"
  "game/ui/QVSelector.cpp|#include \"game/world/QVGameObjs.h\"|game/ui/QVSelector.cpp (game/ui/) includes game/world/QVGameObjs.h"
  "game/ui/QVBackpack.h|#include \"game/screens/QVMenu.h\"|game/ui/QVBackpack.h (game/ui/) includes game/screens/QVMenu.h"
  "game/screens/QVMenu.cpp|#include \"game/shell/SceneManager.h\"|game/screens/QVMenu.cpp (game/screens/) includes game/shell/SceneManager.h"
  "game/world/logic/PowerUpMap.cpp|#include \"game/screens/InventoryInterface.h\"|game/world/logic/PowerUpMap.cpp (game/world/) includes game/screens/InventoryInterface.h"
  "game/world/collision/QV3DCollDispatch.cpp|#include \"game/world/anim/QV3DAnimDispatch.h\"|game/world/collision/QV3DCollDispatch.cpp (game/world/collision/) includes game/world/anim/QV3DAnimDispatch.h: game/world/anim/ is not below it"
  "game/world/collision/QV3DCollMoveSphere.cpp|#include \"game/world/render/QVPortalRenderer.h\"|game/world/collision/QV3DCollMoveSphere.cpp (game/world/collision/) includes game/world/render/QVPortalRenderer.h: game/world/render/ is not below it"
  "game/world/anim/QV3DAnimDispatch.cpp|#include \"game/world/render/QVPortalRenderer.h\"|game/world/anim/QV3DAnimDispatch.cpp (game/world/anim/) includes game/world/render/QVPortalRenderer.h: game/world/render/ is not below it"
  "game/world/scene/CameraProp.cpp|#include \"game/world/beings/HobbinsObj.h\"|game/world/scene/CameraProp.cpp (game/world/scene/) includes game/world/beings/HobbinsObj.h: game/world/beings/ is not below it"
  "game/world/logic/PowerUpMap.cpp|#include \"game/world/WorldServices.h\"|game/world/logic/PowerUpMap.cpp (game/world/logic/) includes game/world/WorldServices.h: game/world/ is not below it"
  "game/world/render/QVPortalRenderer.cpp|#include \"game/world/portals/QVCells.h\"|game/world/render/QVPortalRenderer.cpp includes game/world/portals/QVCells.h, from a world folder with no floor"
  "game/world/portals/QVCells.cpp|#include \"game/world/scene/CameraProp.h\"|game/world/portals/QVCells.cpp is in game/world/portals/, which has no floor"
  "game/creatures/CreatureKinds.cpp|#include \"game/creatures/kinds/QVBat.h\"|game/creatures/CreatureKinds.cpp (game/creatures/) includes game/creatures/kinds/QVBat.h: game/creatures/kinds/ is not below it"
  "game/creatures/CreatureManager.h|#include \"game/creatures/kinds/QVWalker.h\"|game/creatures/CreatureManager.h (game/creatures/) includes game/creatures/kinds/QVWalker.h: game/creatures/kinds/ is not below it"
  "game/creatures/kinds/QVBat.cpp|#include \"game/creatures/player/Avatar.h\"|game/creatures/kinds/QVBat.cpp includes game/creatures/player/Avatar.h, from a creatures folder with no floor"
  "game/creatures/player/Avatar.cpp|#include \"game/creatures/QVCreature.h\"|game/creatures/player/Avatar.cpp is in game/creatures/player/, which has no floor"
  "framework/KrTrace.cpp|#include \"game/base/Word.h\"|framework/KrTrace.cpp includes game/base/Word.h"
  "game/sound/Mixer.cpp|#include \"game/base/Word.h\"|game/sound/Mixer.cpp is in game/sound/")
foreach(p ${plants})
  qel_case_parts("${p}" file line expected)
  write_tree()
  file(APPEND ${WORK_DIR}/${file} "${line}\n")
  qel_expect_check_fails("a planted wrong-way include: ${file}: ${line}" "${expected}" out)
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
