cmake_minimum_required(VERSION 3.20)
# Run with cmake -DSOURCE_DIR=<tree> -P: nothing of the game (a source or
# header under game/, tests aside) frees an actor or takes it out of the
# tree but game/base/QVActorHold.cpp, the gate: every part that keeps an
# actor holds it there, and lets go of it as it goes (README.md's "Shared
# state"). A call of the engine's VxActorFree or VxActorRemove anywhere
# else is named, with its file and line. (The engine and the framework
# free what they made at their own teardowns: they are no game source.)
# And every actor pointer the game keeps beyond one call says whose actor
# it is where it is declared: a plain one that does not is named too.

include(${CMAKE_CURRENT_LIST_DIR}/CheckScripts.cmake)

set(Keeper game/base/QVActorHold.cpp)

# The actor pointers the game keeps beyond one call: every declaration of a
# member, a static, a file-scope variable or a container that holds a plain
# vx_actor pointer (vx_actor*, vx_actor**, std::vector<vx_actor*>, ...) in
# the game's sources and headers outside tests/, read scope by scope (a
# class or namespace body is a declaration's scope; a function's body is
# not, and a local there lives for one call). Each must say whose actor it
# keeps in a comment that begins with a word and a colon, on one of its
# lines or the comment lines just above it: "own:" (the part made it and
# frees it through the gate) or "forum:" (the 3D forum's root, camera,
# "Globals" and its groups: the process's lifetime). A found actor is kept
# in a QVActorHold, which is no plain pointer. One line
# "  <file>:<line>: <declaration>" in `found` for each that says neither,
# and how many were read in `count`.
function(qel_game_unsaid_keepers found count)
  qel_game_sources(sources)
  # The hold itself.
  list(REMOVE_ITEM sources game/base/QVActorHold.h)
  set(wrong "")
  set(kept 0)
  foreach(f IN LISTS sources)
    file(STRINGS ${SOURCE_DIR}/${f} hits REGEX "vx_actor")
    if(NOT hits)
      continue()
    endif()
    qel_source_lines(${f} text)
    # The scopes open, innermost last: "decl" (a class or namespace body),
    # "code" (anything else), "init" (a braced initializer in a declaration).
    set(scopes "decl")
    set(statement "")
    set(said FALSE)
    set(first 0)
    set(n 0)
    set(continued FALSE)
    foreach(line IN LISTS text)
      math(EXPR n "${n} + 1")
      # Preprocessor lines and their continuations declare nothing.
      if(continued OR line MATCHES "^[ \t]*#")
        set(continued FALSE)
        if(line MATCHES "/[ \t]*$")
          set(continued TRUE)
        endif()
        continue()
      endif()
      string(REGEX REPLACE "\"([^\"/]|/.)*\"" "\"\"" code "${line}")
      string(REGEX REPLACE "'([^'/]|/.)'" "''" code "${code}")
      set(comment "")
      if(code MATCHES "//(.*)$")
        set(comment "${CMAKE_MATCH_1}")
        string(REGEX REPLACE "//.*$" "" code "${code}")
      endif()
      if(comment MATCHES "^[ \t]*(own|forum):")
        set(said TRUE)
      endif()
      string(REGEX MATCHALL "[{}@]|[^{}@]+" tokens "${code}")
      foreach(token IN LISTS tokens)
        list(GET scopes -1 scope)
        if(token STREQUAL "{")
          if(scope STREQUAL "code" AND statement MATCHES "^[ \t]*(static|thread_local)[^A-Za-z0-9_][^(]*=")
            list(APPEND scopes "init")
          elseif(scope STREQUAL "code")
            list(APPEND scopes "code")
          elseif(scope STREQUAL "init")
            list(APPEND scopes "init")
          elseif(statement MATCHES "(^|[^A-Za-z0-9_])(class|struct|union|namespace|enum|extern)([^A-Za-z0-9_]|$)"
                 AND NOT statement MATCHES "[(=]")
            list(APPEND scopes "decl")
          elseif(statement MATCHES "[(]" AND NOT statement MATCHES "=")
            list(APPEND scopes "code")
          else()
            list(APPEND scopes "init")
          endif()
          if(NOT scopes MATCHES "init$")
            set(statement "")
            set(said FALSE)
          endif()
        elseif(token STREQUAL "}")
          list(LENGTH scopes depth)
          if(depth GREATER 1)
            list(POP_BACK scopes)
          endif()
          if(NOT scope STREQUAL "init")
            set(statement "")
            set(said FALSE)
          endif()
        elseif(token STREQUAL "@")
          # A class's or a namespace's declaration, or a static in a body.
          if(scope STREQUAL "decl" OR (scope STREQUAL "code" AND statement MATCHES "^[ \t]*(static|thread_local)[^A-Za-z0-9_]"))
            string(REGEX REPLACE "=.*$" "" declared "${statement}")
            if(declared MATCHES "vx_actor[ \t]*(const[ \t]*)?[*]"
               AND NOT declared MATCHES "[(]"
               AND NOT declared MATCHES "^[ \t]*(using|typedef|friend|return)[^A-Za-z0-9_]")
              math(EXPR kept "${kept} + 1")
              if(NOT said)
                string(STRIP "${statement}" shown)
                string(REGEX REPLACE "[ \t]+" " " shown "${shown}")
                string(APPEND wrong "  ${f}:${first}: ${shown}\n")
              endif()
            endif()
          endif()
          if(NOT scope STREQUAL "init")
            set(statement "")
            set(said FALSE)
          endif()
        else()
          # An access label begins no declaration.
          string(REGEX REPLACE "^[ \t]*(public|private|protected)[ \t]*:([^:]|$)" "\\2" token "${token}")
          if(token MATCHES "[^ \t]")
            if(NOT statement MATCHES "[^ \t]")
              set(first ${n})
            endif()
            string(APPEND statement " ${token}")
          endif()
        endif()
      endforeach()
      # A trailing word counts for the statement its line ends too.
      if(comment MATCHES "^[ \t]*(own|forum):" AND code MATCHES "[^ \t]" AND NOT statement MATCHES "[^ \t]")
        set(said FALSE)
      endif()
    endforeach()
  endforeach()
  set(${found} "${wrong}" PARENT_SCOPE)
  set(${count} ${kept} PARENT_SCOPE)
endfunction()

qel_game_calls(${Keeper} "VxActor(Free|Remove)" "VxActor(Free|Remove)" wrong count)
qel_game_unsaid_keepers(unsaid kept)

set(failure "")
if(wrong)
  string(APPEND failure "These free an actor or take it out of the tree, which only the gate "
                        "QVActorHold (game/base/QVActorHold.cpp) may do: call QVActorHold::Free or "
                        "QVActorHold::Unlink instead\n${wrong}")
endif()
if(unsaid)
  string(APPEND failure "These keep a plain actor pointer beyond one call without saying whose actor it is: "
                        "hold a found actor in a QVActorHold, or say \"// own:\" (the part made it and frees it "
                        "at the gate) or \"// forum:\" (the 3D forum's root, camera, \"Globals\" and its groups) "
                        "where it is declared\n${unsaid}")
endif()
if(failure)
  message(FATAL_ERROR "${failure}")
endif()
message(STATUS "None of the game's ${count} sources but QVActorHold frees or unlinks an actor, "
               "and each of the ${kept} plain actor pointers they keep says whose actor it is")
