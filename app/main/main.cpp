#include "platform/Framework.h"

int main(int argc, char** argv) { return RunEmptyMainWindow(argc, argv); }
