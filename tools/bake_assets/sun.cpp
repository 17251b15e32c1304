#include "assets.h"
#include "shapes.h"

namespace bake {

// The sun is drawn in one flat colour: a smooth sphere without a texture. A radius of 3.5 reads
// as a sun disc from the island, about 100 units away.
void bakeSun(BakeOutput& out)
{
    out.saveModel({{"sun", uvSphere(3.5f, 48, 24), ""}}, "models/sphere.dae");
}

} // namespace bake
