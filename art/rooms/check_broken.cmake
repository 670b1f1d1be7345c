# Runs the room-picture builder on broken drawings: each must fail, name the drawing and leave
# no picture behind. Called by ctest with PYTHON, ROOMART, RSVG and WORK set.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/art)
file(WRITE ${WORK}/art/pictures.tsv "0\titems/Objs/Thing.png\t64\t64\tobject\n")
file(WRITE ${WORK}/art/palettes.tsv "# none\n")
file(WRITE ${WORK}/art/sources.tsv "items/Objs/Thing.png\tdraw\tThing.svg\n")

# case name; drawing text ("" = no drawing file at all); what the message must contain
set(cases
  "unclosed|<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'><rect width='9'|not a well-formed SVG"
  "wrong size|<svg xmlns='http://www.w3.org/2000/svg' width='64' height='32'/>|pictures.tsv says 64 x 64"
  "not svg|<html width='64' height='64'/>|not an SVG"
  "missing||cannot be read")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 text)
  list(GET fields 2 expect)
  file(REMOVE ${WORK}/art/Thing.svg ${WORK}/out.png)
  if(NOT text STREQUAL "")
    file(WRITE ${WORK}/art/Thing.svg "${text}")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env RSVG_CONVERT=${RSVG} ${PYTHON} ${ROOMART} build ${WORK}/art
            items/Objs/Thing.png ${WORK}/out.svg ${WORK}/out.png
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${name}: the build accepted a broken drawing")
  endif()
  string(FIND "${err}" "Thing.svg" named)
  string(FIND "${err}" "${expect}" explained)
  if(named EQUAL -1 OR explained EQUAL -1)
    message(FATAL_ERROR "${name}: the message should name Thing.svg and say '${expect}', it was: ${err}")
  endif()
  if(EXISTS ${WORK}/out.png OR EXISTS ${WORK}/out.png.tmp)
    message(FATAL_ERROR "${name}: a picture was left behind")
  endif()
endforeach()
message(STATUS "all broken drawings were refused")
