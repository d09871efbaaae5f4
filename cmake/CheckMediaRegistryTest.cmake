cmake_minimum_required(VERSION 3.20)
# Run with cmake -DCHECK=<CheckMediaRegistry.cmake> -DWORK_DIR=<scratch> -P:
# the media registry check passes a small tree where only QVMediaHolds
# registers and takes out (the others register through it, mention the
# engine's calls in comments, or are tests), and fails it, naming the file,
# the line and the call, once another source calls one of them.

function(write_tree planted)
  file(REMOVE_RECURSE ${WORK_DIR})
  file(WRITE ${WORK_DIR}/game/media/QVMediaHolds.cpp
    "void QVMediaHolds::Register(vx_model* model)\n{\n    VxModelAdd(model);\n    Own(model);\n}\n"
    "void Free(vx_pixelmap* map) { VxMapRemove(map); }\n")
  file(WRITE ${WORK_DIR}/game/world/effects/SpritePool.cpp
    "// Not VxMapAdd(texture): the pool registers through its holds.\nvoid Load() { holds.Register(texture); }\n")
  file(WRITE ${WORK_DIR}/game/media/tests/MediaHoldsTest.cpp
    "TEST(MediaHolds, Plain) { VxMaterialAdd(material); VxMaterialRemove(material); }\n")
  # "@" stands for ";", which would split the argument.
  string(REPLACE "@" ";" planted "${planted}")
  file(WRITE ${WORK_DIR}/game/world/render/QVLensFlare.cpp "${planted}")
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/CheckScripts.cmake)

write_tree("void QVLensFlare::Release()\n{\n    holds.LetGoAll()@\n}\n")
qel_run_check(code out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "The check failed a tree where only QVMediaHolds registers:\n${out}")
endif()

foreach(case
    "a map registered|    VxMapAdd(texture)@|game/world/render/QVLensFlare.cpp:3: VxMapAdd"
    "a material taken out|    VxMaterialRemove (materials[i])@|game/world/render/QVLensFlare.cpp:3: VxMaterialRemove"
    "a model registered after a comment|    // the flare's model\n    VxModelAdd(model)@|game/world/render/QVLensFlare.cpp:4: VxModelAdd"
    "every map taken out|    if (maps) VxMapRemoveMany(maps, n)@|game/world/render/QVLensFlare.cpp:3: VxMapRemoveMany")
  qel_case_parts("${case}" what call expected)
  write_tree("void QVLensFlare::Release()\n{\n${call}\n}\n")
  qel_expect_check_fails("${what}" "${expected}" out)
  foreach(fine "QVMediaHolds.cpp" "SpritePool.cpp" "MediaHoldsTest.cpp")
    string(FIND "${out}" "${fine}:" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "The check named ${fine}, which may register or does not:\n${out}")
    endif()
  endforeach()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
