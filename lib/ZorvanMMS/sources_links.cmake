# Parameter links other than the stereo links, and their registration.
target_sources(ZorvanMMS PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ZorvanLinkSupport.h
  ${CMAKE_CURRENT_LIST_DIR}/ZorvanLinkSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZorvanLinkOneKnobComp.h
  ${CMAKE_CURRENT_LIST_DIR}/ZorvanLinkOneKnobComp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZorvanLinkOneKnobEQ.h
  ${CMAKE_CURRENT_LIST_DIR}/ZorvanLinkOneKnobEQ.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZorvanLinkCue.h
  ${CMAKE_CURRENT_LIST_DIR}/ZorvanLinkCue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZorvanLinkDelayGEQ.h
  ${CMAKE_CURRENT_LIST_DIR}/ZorvanLinkDelayGEQ.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZorvanLinkMute.h
  ${CMAKE_CURRENT_LIST_DIR}/ZorvanLinkMute.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZorvanLinkPanSendPoint.h
  ${CMAKE_CURRENT_LIST_DIR}/ZorvanLinkPanSendPoint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZorvanLinkStereoSub.h
  ${CMAKE_CURRENT_LIST_DIR}/ZorvanLinkStereoSub.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZorvanLinkRegistration.h
  ${CMAKE_CURRENT_LIST_DIR}/ZorvanLinkRegistration.cpp
)
list(APPEND ZORVANMMS_EXTRA_TESTS
  tests/links_oneknob_test.cpp
  tests/links_cue_test.cpp
  tests/links_channel_test.cpp
)
