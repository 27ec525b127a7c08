// The application framework. For now: the program's main window with nothing in it.
#pragma once

int RunEmptyMainWindow(int argc, char** argv);
