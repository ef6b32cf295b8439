# The network receive path: the application messages into the remote slots and the chat log, and the
# peer layer's control messages.
vantor_fuzz_target(net_receive_fuzz SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/net_receive_fuzz.cpp LIBS vantor_net CORPUS net_receive)
