/*
 * The one shared Tunables object, starting from its structs' default values.
 */
#include "core/Tunables.h"

Tunables tunables;
