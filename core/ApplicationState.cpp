/*
 * Gives the shared globals storage, with the values they hold until the application changes them.
 */
#include "core/ApplicationState.h"

GLFWwindow* window = nullptr;
int windowWidth = 1440;
int windowHeight = 900;
double deltaTime = 0.0;
