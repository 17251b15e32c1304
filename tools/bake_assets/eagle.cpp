#include "assets.h"
namespace bake { void bakeEagle(BakeOutput&) {} }
