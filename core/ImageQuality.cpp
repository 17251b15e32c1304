/*
 * Defines the one shared set of image sizes, starting at the defaults.
 */
#include "core/ImageQuality.h"

ImageQuality imageQuality;
