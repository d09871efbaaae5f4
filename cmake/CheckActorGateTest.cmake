cmake_minimum_required(VERSION 3.20)
# Run with cmake -DCHECK=<CheckActorGate.cmake> -DWORK_DIR=<scratch> -P:
# the actor gate check passes a small tree where only QVActorHold frees and
# unlinks actors (the others go through it, mention the engine's calls in
# comments, or are tests), and fails it, naming the file, the line and the
# call, once another source calls one of them.

function(write_tree planted)
  file(REMOVE_RECURSE ${WORK_DIR})
  file(WRITE ${WORK_DIR}/game/base/QVActorHold.cpp
    "void QVActorHold::Free(vx_actor* actor)\n{\n    LetGoAtOrBelow(actor)@\n    VxActorFree(actor)@\n}\n"
    "vx_actor* QVActorHold::Unlink(vx_actor* actor) { return VxActorRemove(actor)@ }\n")
  file(WRITE ${WORK_DIR}/game/world/effects/SpritePool.cpp
    "// Not VxActorFree(actor): the pool frees through the gate.\nvoid Release() { QVActorHold::Free(actor)@ }\n")
  file(WRITE ${WORK_DIR}/game/world/particles/tests/QVParticleSystemTest.cpp
    "TEST(ParticleSystem, Plain) { VxActorRemove(actor)@ VxActorFree(actor)@ }\n")
  string(REPLACE "@" ";" planted "${planted}")
  file(WRITE ${WORK_DIR}/game/world/logic/QVGameObjs.cpp "${planted}")
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/CheckScripts.cmake)

write_tree("void QVGameObjs::Retire(QVGameObject* object)\n{\n    QVActorHold::Unlink(object->pNode)@\n}\n")
qel_run_check(code out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "The check failed a tree where only QVActorHold frees and unlinks:\n${out}")
endif()

foreach(case
    "an actor freed|    VxActorFree(object->pNode)@|game/world/logic/QVGameObjs.cpp:3: VxActorFree"
    "an actor unlinked|    if (object->pNode) VxActorRemove (object->pNode)@|game/world/logic/QVGameObjs.cpp:3: VxActorRemove"
    "an actor freed after a comment|    // the copy goes\n    VxActorFree(pNode)@|game/world/logic/QVGameObjs.cpp:4: VxActorFree")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 what)
  list(GET parts 1 call)
  list(GET parts 2 expected)
  write_tree("void QVGameObjs::Retire(QVGameObject* object)\n{\n${call}\n}\n")
  qel_expect_check_fails("${what}" "${expected}" out)
  foreach(fine "QVActorHold.cpp" "SpritePool.cpp" "QVParticleSystemTest.cpp")
    string(FIND "${out}" "${fine}:" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "The check named ${fine}, which may free or does not:\n${out}")
    endif()
  endforeach()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
