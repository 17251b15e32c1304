/*
 * Defines the one shared set of speeds, starting at the defaults.
 */
#include "core/CameraSpeeds.h"

CameraSpeeds cameraSpeeds;
