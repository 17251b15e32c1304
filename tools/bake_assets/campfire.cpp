#include "assets.h"
namespace bake { void bakeCampfire(BakeOutput&) {} }
