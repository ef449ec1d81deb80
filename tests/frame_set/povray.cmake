# run_povray(<args>...): runs POV-Ray on tools/scene/engine.pov with the
# given extra arguments, in OUT_DIR and under a scratch HOME there (POV-Ray
# warns about a missing user configuration otherwise), and fails with the end
# of its log when it does.  Needs POVRAY, SCENE_DIR and OUT_DIR.
function(run_povray)
  file(REMOVE_RECURSE "${OUT_DIR}")
  file(MAKE_DIRECTORY "${OUT_DIR}/home/.povray/3.7")
  file(WRITE "${OUT_DIR}/home/.povray/3.7/povray.conf" "")
  set(ENV{HOME} "${OUT_DIR}/home")
  execute_process(
    COMMAND "${POVRAY}" -D -GA +L${SCENE_DIR} +I${SCENE_DIR}/engine.pov ${ARGN}
    WORKING_DIRECTORY "${OUT_DIR}"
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
endfunction()
