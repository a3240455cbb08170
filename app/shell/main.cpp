/*
 * Hands control to BellwickApp::run, whose result becomes the exit status.
 */
#include "shell/BellwickApp.h"

int main(int argc, char** argv) { return bellwick::BellwickApp::run(argc, argv); }
