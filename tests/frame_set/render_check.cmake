# Renders one eye's view of one frame of tools/scene/engine.pov at a small
# size and checks that something was drawn.  Writes only under OUT_DIR.
file(REMOVE_RECURSE "${OUT_DIR}")
file(MAKE_DIRECTORY "${OUT_DIR}/home/.povray/3.7")
file(WRITE "${OUT_DIR}/home/.povray/3.7/povray.conf" "")
set(ENV{HOME} "${OUT_DIR}/home")
execute_process(
  COMMAND "${POVRAY}" -D -GA +L${SCENE_DIR} +I${SCENE_DIR}/engine.pov
          +O${OUT_DIR}/view.ppm +FP +W128 +H192 -A +WT1
          Declare=FRAME=7 Declare=EYE=1
  RESULT_VARIABLE rc
  ERROR_VARIABLE log)
if(NOT rc EQUAL 0)
  string(LENGTH "${log}" n)
  if(n GREATER 3000)
    math(EXPR start "${n} - 3000")
    string(SUBSTRING "${log}" ${start} -1 log)
  endif()
  message(FATAL_ERROR "povray failed (${rc}):\n${log}")
endif()
file(SIZE "${OUT_DIR}/view.ppm" size)
# P6 header plus 128 x 192 RGB samples
if(size LESS 73728)
  message(FATAL_ERROR "render too small: ${size} bytes")
endif()
# Read the middle of the picture: the mechanism must be there.
file(READ "${OUT_DIR}/view.ppm" middle OFFSET 30000 LIMIT 20000 HEX)
string(REGEX REPLACE "0" "" lit "${middle}")
string(LENGTH "${lit}" lit)
if(lit LESS 2000)
  message(FATAL_ERROR "the render is (nearly) black")
endif()
