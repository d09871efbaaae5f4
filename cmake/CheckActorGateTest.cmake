cmake_minimum_required(VERSION 3.20)
# Run with cmake -DCHECK=<CheckActorGate.cmake> -DWORK_DIR=<scratch>
# -DPART=free|member -P:
# the actor gate check passes a small tree where only QVActorHold frees and
# unlinks actors (the others go through it, mention the engine's calls in
# comments, or are tests), and fails it, naming the file, the line and the
# call, once another source calls one of them. It passes the tree's plain
# actor pointers kept beyond one call that say whose actor they keep
# ("own:", "forum:"), and fails it, naming the file, the line and the
# declaration, once one says neither: a member, a container of them, a
# static, a file-scope variable, a static in a function.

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
  file(WRITE ${WORK_DIR}/game/world/logic/QVGameObjs.cpp
    "${planted}"
    "// Locals live for one call, whatever their type.\n"
    "vx_actor* QVGameObjs::Copy(vx_actor* master)\n{\n"
    "    vx_actor* copy = VxActorCopy(master)@\n"
    "    std::vector<vx_actor*> list{copy}@\n"
    "    for (vx_actor* a : list) {\n        vx_actor* b = a@\n        (void)b@\n    }\n"
    "    auto each = [](vx_actor* a) { vx_actor* c = a@ return c@ }@\n"
    "    return each(copy)@\n}\n"
    "const char* Quoted() { return \"{ vx_actor* x@\"@ }\n")
  plant_member("")
endfunction()

# The objects' header, with the line `member` planted at line 10 of its
# class. The rest keeps actors as the rule allows: held, said to be its own
# or the forum's (on its line or just above), or not kept at all.
function(plant_member member)
  string(REPLACE "@" ";" member "${member}")
  file(WRITE ${WORK_DIR}/game/world/logic/QVGameObjs.h
    "struct vx_actor@\n"
    "class QVGameObject {\n"
    "public:\n"
    "    vx_actor* Find(const char* name) const@\n"
    "    static vx_actor* Root()@\n"
    "    void Move(vx_actor* actor) { vx_actor* local = actor@ (void)local@ }\n"
    "    using Finder = vx_actor* (*)(vx_actor* root, const char* name)@\n"
    "    QVActorHold held@\n"
    "    std::vector<QVActorHold> found@\n"
    "${member}\n"
    "    vx_actor* pNode = nullptr@  // own: the object's copy, freed at the gate\n"
    "    // forum: \"/Globals/Objects\"\n"
    "    static vx_actor* objects@\n"
    "    vx_actor* const* parts = {}@  // own: its loader's\n"
    "}@\n")
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/CheckScripts.cmake)

write_tree("void QVGameObjs::Retire(QVGameObject* object)\n{\n    QVActorHold::Unlink(object->pNode)@\n}\n")
qel_run_check(code out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "The check failed a tree where only QVActorHold frees and unlinks, and every kept "
                      "actor pointer says whose actor it keeps:\n${out}")
endif()

# PART "free" plants frees and unlinks, "member" kept pointers.
if(PART STREQUAL "free")
foreach(case
    "an actor freed|    VxActorFree(object->pNode)@|game/world/logic/QVGameObjs.cpp:3: VxActorFree"
    "an actor unlinked|    if (object->pNode) VxActorRemove (object->pNode)@|game/world/logic/QVGameObjs.cpp:3: VxActorRemove"
    "an actor freed after a comment|    // the copy goes\n    VxActorFree(pNode)@|game/world/logic/QVGameObjs.cpp:4: VxActorFree")
  qel_case_parts("${case}" what call expected)
  write_tree("void QVGameObjs::Retire(QVGameObject* object)\n{\n${call}\n}\n")
  qel_expect_check_fails("${what}" "${expected}" out)
  foreach(fine "QVActorHold.cpp" "SpritePool.cpp" "QVParticleSystemTest.cpp")
    string(FIND "${out}" "${fine}:" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "The check named ${fine}, which may free or does not:\n${out}")
    endif()
  endforeach()
endforeach()
endif()

if(PART STREQUAL "member")
foreach(case
    "a plain member|    vx_actor* actor = nullptr@|game/world/logic/QVGameObjs.h:10: vx_actor* actor = nullptr"
    "a member whose comment names no owner|    vx_actor* root = nullptr@  // the root|QVGameObjs.h:10: vx_actor* root"
    "a container of them|    std::vector<vx_actor*> copies@|QVGameObjs.h:10: std::vector<vx_actor*> copies"
    "a static member|    static vx_actor* last@|QVGameObjs.h:10: static vx_actor* last"
    "an array with its initializer|    vx_actor* lights[4] = {nullptr}@|QVGameObjs.h:10: vx_actor* lights<4> = nullptr")
  qel_case_parts("${case}" what member expected)
  write_tree("")
  plant_member("${member}")
  qel_expect_check_fails("${what}" "${expected}" out)
  string(FIND "${out}" "QVGameObjs.h:11:" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "The check named a pointer that says whose actor it keeps:\n${out}")
  endif()
endforeach()

foreach(case
    "a file-scope variable|vx_actor* g_last = nullptr@|game/world/logic/QVGameObjs.cpp:1: vx_actor* g_last = nullptr"
    "one in an unnamed namespace|namespace {\nstd::map<int, vx_actor*> g_byId@\n}|QVGameObjs.cpp:2: std::map<int, vx_actor*> g_byId"
    "a static in a function|void Remember(vx_actor* a)\n{\n    static vx_actor* last = nullptr@\n    last = a@\n}|QVGameObjs.cpp:3: static vx_actor* last")
  qel_case_parts("${case}" what call expected)
  write_tree("${call}\n")
  qel_expect_check_fails("${what}" "${expected}" out)
endforeach()
endif()

file(REMOVE_RECURSE ${WORK_DIR})
