# Installs the front end's packages when they are missing or stale, then builds it.
if(NOT EXISTS ${WEB_DIR}/node_modules/.package-lock.json
   OR ${WEB_DIR}/package-lock.json IS_NEWER_THAN ${WEB_DIR}/node_modules/.package-lock.json)
  execute_process(COMMAND ${NPM} ci --no-audit --no-fund WORKING_DIRECTORY ${WEB_DIR} RESULT_VARIABLE RESULT)
  if(NOT RESULT EQUAL 0)
    message(FATAL_ERROR "npm ci failed (${RESULT})")
  endif()
endif()
execute_process(COMMAND ${NPM} run build WORKING_DIRECTORY ${WEB_DIR} RESULT_VARIABLE RESULT)
if(NOT RESULT EQUAL 0)
  message(FATAL_ERROR "the front-end build failed (${RESULT})")
endif()
