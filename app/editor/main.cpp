/*
 * Hands the command line to runEditor, whose return value becomes the process's exit code.
 */
#include "ZorvanEditorMain.h"

int main(int argc, char** argv) { return ZORVAN::runEditor(argc, argv); }
