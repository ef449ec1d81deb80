# Renders one eye's view of one frame of tools/scene/engine.pov at a small
# size and checks that something was drawn.  Writes only under OUT_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/povray.cmake)
run_povray(+O${OUT_DIR}/view.ppm +FP +W128 +H192 -A +WT1 Declare=FRAME=7 Declare=EYE=1)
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
